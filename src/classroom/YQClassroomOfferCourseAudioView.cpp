/*
 * Plays one audio content on a round disc with a turning cover, a progress arc with a knob, and a
 * play button on a dimming veil. audioState is the hub: the playback code assigns it, and
 * audioStateChanged() brings veil, button and rotation in line. The first play tap builds the item
 * and player in prepareForPlay(); their status callbacks start playback and the periodic tick that
 * moves arc and knob. Notifications about interruptions, pause requests and the application's
 * state feed into the same methods. The player callbacks hold the page weakly, so a shared_ptr
 * must own it before it is updated or played.
 */
#include "classroom/YQClassroomOfferCourseAudioView.h"

#include <cmath>
#include <numbers>

#include "classroom/YQClassroomOfferCourseLockView.h"
#include "classroom/YQClassroomOfferCoursePageParts.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "player/YQAudioPlayControls.h"
#include "records/YQCourseContentModel.h"

using platform::Color;
using platform::Player;
using platform::PlayerItem;
using Parts = YQClassroomOfferCoursePageParts;

namespace {
// Used for the cover's constraints and again for its corner radius in layoutSubviews(): the radius
// has to shrink by as much as the edges move in, or the cover is no longer a circle.
constexpr double kCoverInset = 9.5;
constexpr double kCycleDiameter = 50;
const Color kDiscColor = Color::rgba(0.2, 0.2, 0.2, 1);

// The unchecked cast holds because the callers pass a pointer taken from this class's own
// weak_from_this(). The result is null once the page is gone, so callers test it.
std::shared_ptr<YQClassroomOfferCourseAudioView> lockPage(
    const std::weak_ptr<platform::View>& weak) {
  return std::static_pointer_cast<YQClassroomOfferCourseAudioView>(weak.lock());
}
}  // namespace

YQClassroomOfferCourseAudioView::YQClassroomOfferCourseAudioView()
    : descLabel_(Parts::makeDescLabel()),
      audioView_(std::make_shared<platform::View>()),
      coverView_(std::make_shared<platform::ImageView>()),
      coverMaskView_(std::make_shared<platform::View>()),
      playButton_(platform::Button::make()),
      trackView_(
          std::make_shared<platform::ImageView>(platform::Image::named("classroom-audio-track"))),
      typeLabel_(Parts::makeTypeLabel("磨耳朵")),
      stateView_(Parts::makeStateView()),
      lockView_(std::make_shared<YQClassroomOfferCourseLockView>()),
      bigCycleLayer_(std::make_shared<platform::ShapeLayer>()),
      progressLayer_(std::make_shared<platform::ShapeLayer>()),
      cycleLayer_(std::make_shared<platform::ShapeLayer>()) {
  audioView_->setBackgroundColor(kDiscColor);
  coverView_->setClipsToBounds(true);
  coverView_->setUserInteractionEnabled(true);
  coverView_->setName("音频封面");
  coverView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { tapGesture(); }));
  coverMaskView_->setBackgroundColor(Color::black().withAlpha(0.4));
  coverMaskView_->setClipsToBounds(true);
  // The veil lies over the cover: a tap on it beside the button hides it again.
  coverMaskView_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { tapGesture(); }));
  playButton_->setImage(platform::Image::named("classroom-audio-play"));
  playButton_->setImage(platform::Image::named("classroom-audio-pause"),
                        platform::ControlStateSelected);
  playButton_->setName("播放音频");
  playButton_->addTarget([this](platform::Control&) { playAction(); },
                         platform::ControlEventTouchUpInside);
  // The knob stays hidden until playerStatusChanged() starts the audio for the first time.
  trackView_->setHidden(true);
  lockView_->setClipsToBounds(true);
  bigCycleLayer_->setFillColor(std::nullopt);
  bigCycleLayer_->setStrokeColor(Color::rgba(128.0 / 255, 128.0 / 255, 128.0 / 255, 1));
  bigCycleLayer_->setLineWidth(3);
  bigCycleLayer_->setLineCap(platform::LineCap::Butt);
  progressLayer_->setFillColor(std::nullopt);
  progressLayer_->setStrokeColor(yq_themeColor());
  progressLayer_->setLineWidth(3);
  progressLayer_->setLineCap(platform::LineCap::Round);
  // Start and end both at 0 draw no arc; syncPlaySlider() later moves only the end.
  progressLayer_->setStrokeStart(0);
  progressLayer_->setStrokeEnd(0);
  progressLayer_->setZPosition(1000);
  cycleLayer_->setFillColor(kDiscColor);

  for (const auto& view :
       std::initializer_list<platform::ViewPtr>{descLabel_, audioView_, typeLabel_, stateView_}) {
    addSubview(view);
  }
  addSubview(lockView_);
  audioView_->addSubview(coverView_);
  audioView_->addSubview(coverMaskView_);
  audioView_->addSubview(trackView_);
  coverMaskView_->addSubview(playButton_);
  coverView_->layer().addSublayer(cycleLayer_);
  // Under the knob: the subviews draw over the disc's own layers, the arc lies above by depth.
  audioView_->layer().addSublayer(bigCycleLayer_);
  audioView_->layer().addSublayer(progressLayer_);
  setupObservers();
}

// The notification blocks capture a raw this, so they must be gone before the page is. The time
// observer is removed while avPlayer_ still exists, and the remote commands belong to a shared
// center that outlives the page.
YQClassroomOfferCourseAudioView::~YQClassroomOfferCourseAudioView() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  removeTimeObserver();
  auto& commands = platform::RemoteCommandCenter::shared();
  // The targets exist only if setPlayCenterInfo() has run, hence the checks.
  if (pauseTarget_) commands.pauseCommand().removeTarget(*pauseTarget_);
  if (playTarget_) commands.playCommand().removeTarget(*playTarget_);
}

void YQClassroomOfferCourseAudioView::updateConstraints() {
  // Made once; a repeated constraint pass must not add a second set.
  if (!constraintsMade_) {
    constraintsMade_ = true;
    makeConstraints();
  }
  platform::View::updateConstraints();
}

void YQClassroomOfferCourseAudioView::makeConstraints() {
  Parts::placeDescLabel(descLabel_);
  audioView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(Parts::cardTop());
    make.left().equalTo(53);
    make.right().equalTo(-53);
    // Height follows width to keep the disc round. In a page 375 points wide it measures 375 - 106
    // = 269; the examples below use this size.
    make.height().equalTo(audioView_->widthAnchor());
  });
  coverView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(0).inset(kCoverInset); });
  coverMaskView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(coverView_); });
  // This is the knob's resting place at the top of the ring. updateTrackViewFrame() moves it from
  // here by a transform and leaves the constraints alone.
  trackView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(-4);
    make.centerX().equalTo(0);
  });
  playButton_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(audioView_); });
  lockView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(audioView_); });
  Parts::placeCaption(typeLabel_, stateView_, audioView_);
}

// Radii and paths depend on the final size of the disc, so they are worked out again after every
// layout. A disc of 269 gives a radius of 134.5, and a cover radius of 134.5 - 9.5 = 125.
void YQClassroomOfferCourseAudioView::layoutSubviews() {
  platform::View::layoutSubviews();
  const auto disc = audioView_->bounds();
  const double radius = disc.height() / 2;
  audioView_->layer().setCornerRadius(radius);
  lockView_->layer().setCornerRadius(radius);
  // One circle on the disc's outline, from the top, clockwise.
  const auto ring = platform::BezierPath::arc(
      {disc.midX(), disc.midY()}, radius, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
  // Both layers take the disc's bounds as their frame, so the path's coordinates are valid in them
  // unchanged. The gray ring and the colored arc share one path; the arc shows the part up to its
  // stroke end.
  bigCycleLayer_->setFrame(disc);
  bigCycleLayer_->setPath(ring);
  progressLayer_->setFrame(disc);
  progressLayer_->setPath(ring);
  const double coverRadius = radius - kCoverInset;
  coverView_->layer().setCornerRadius(coverRadius);
  coverMaskView_->layer().setCornerRadius(coverRadius);
  // The cover is a square with sides of twice coverRadius, so its middle is at (coverRadius,
  // coverRadius). With 125 the circle starts at 125 - 25 = 100 and ends at 150 on both axes.
  const platform::Rect circle{{coverRadius - kCycleDiameter / 2, coverRadius - kCycleDiameter / 2},
                              {kCycleDiameter, kCycleDiameter}};
  cycleLayer_->setFrame(coverView_->bounds());
  cycleLayer_->setPath(platform::BezierPath::oval(circle));
}

void YQClassroomOfferCourseAudioView::setupObservers() {
  audioState.observe([this](long state, long) { audioStateChanged(state); });
  auto& center = platform::NotificationCenter::defaultCenter();
  const void* owner = this;
  center.addObserver(PlayerItem::kDidPlayToEndNotification, owner,
                     [this](const platform::Notification& note) {
                       // The notification can come from another player item in the application;
                       // comparing the pointer lets only this page's own item restart the audio.
                       if (avPlayerItem_ && note.objectPointer() == avPlayerItem_.get()) {
                         playerItemDidReachEnd();
                       }
                     });
  center.addObserver(kShouldPauseNotification, owner, [this](const platform::Notification& note) {
    playerShouldPause(note.userInfo);
  });
  center.addObserver(platform::AudioSession::kInterruptionNotification, owner,
                     [this](const platform::Notification& note) {
                       playerWasInterruption(platform::AudioSession::interruptionType(note) ==
                                             platform::AudioSession::Began);
                     });
  center.addObserver(platform::Application::kDidEnterBackgroundNotification, owner,
                     [this](const platform::Notification&) { didEnterBackground(); });
  center.addObserver(platform::Application::kDidBecomeActiveNotification, owner,
                     [this](const platform::Notification&) { didBecomeActive(); });
}

// NotPrepared and Failed have no branch, so they leave veil, button and rotation as they were.
// Code that needs the paused look before such a state has to pass through Paused, as
// itemStatusChanged() does.
void YQClassroomOfferCourseAudioView::audioStateChanged(long state) {
  if (state == Playing) {
    coverMaskView_->setHidden(true);
    playButton_->setSelected(true);
    beginAnimate();
  } else if (state == Paused) {
    coverMaskView_->setHidden(false);
    playButton_->setSelected(false);
    pauseAnimate();
  }
}

void YQClassroomOfferCourseAudioView::updateWithCourseModel(
    const std::shared_ptr<YQCourseContentModel>& content) {
  contentModel_ = content;
  YQCourseContentModel empty;
  const auto& shown = content ? *content : empty;
  Parts::setSummary(*descLabel_, shown.summary);
  // The image may arrive after the page is gone, so the completion block holds it weakly.
  std::weak_ptr<platform::View> weak = weak_from_this();
  platform::ImageLoader::shared().setImage(coverView_, shown.radio_img, nullptr, nullptr,
                                           [weak](auto&&...) {
                                             if (auto page = weak.lock()) {
                                               page->setNeedsUpdateConstraints();
                                               page->layoutIfNeeded();
                                             }
                                           });
  stateView_->setHighlighted(shown.is_read == 1);
  // Sends the next play tap to prepareForPlay(), which reads the address from the new record.
  audioState = NotPrepared;
  // Only the value 1 opens the page. Otherwise the lock shows, and the play button and the dark
  // circle behind it are hidden.
  const bool open = shown.is_visible == 1;
  lockView_->setHidden(open);
  playButton_->setHidden(!open);
  cycleLayer_->setHidden(!open);
}

void YQClassroomOfferCourseAudioView::updateReadedState(bool read) {
  stateView_->setHighlighted(read);
}

void YQClassroomOfferCourseAudioView::playAction() {
  // Marks this page as the one that answers audio interruptions; playerShouldPause() takes the
  // mark away again.
  currentPlayer_ = true;
  if (playAction_) {
    // The copy keeps the block alive while it runs, even if it sets another one. The state is read
    // only afterwards, so a change made by the block counts in the switch.
    auto action = playAction_;
    action();
  }
  switch (audioState.get()) {
    case Paused:
      play();
      break;
    case Playing:
      pause();
      break;
    case NotPrepared:
      // A tap while the audio still loads makes no second item and player.
      if (!isLoading()) prepareForPlay();
      break;
    // Failed ends up here: a tap does not try again, and updateWithCourseModel() has to reset the
    // state first.
    default:
      break;
  }
}

// Playing hides the veil and the pause button that sits on it. A tap on the cover brings both back
// so that the user can pause; the veil's own recognizer calls this too and hides them.
void YQClassroomOfferCourseAudioView::tapGesture() {
  coverMaskView_->setHidden(!coverMaskView_->isHidden());
}

void YQClassroomOfferCourseAudioView::play() {
  audioState = Playing;
  if (avPlayer_) avPlayer_->play();
}

void YQClassroomOfferCourseAudioView::pause() {
  audioState = Paused;
  if (avPlayer_) avPlayer_->pause();
}

// NAN means that the length is not known yet, because there is no player or item or the item is
// not ready. A ready item can still report a length that is not finite, so the tick code checks
// for that separately.
double YQClassroomOfferCourseAudioView::playerItemDuration() const {
  if (!avPlayer_ || !avPlayer_->currentItem() ||
      avPlayer_->currentItem()->status.get() != PlayerItem::Status::ReadyToPlay) {
    return NAN;
  }
  return avPlayer_->currentItem()->duration();
}

void YQClassroomOfferCourseAudioView::prepareForPlay() {
  // Returns before the loading indicator appears, so a content without an address leaves the page
  // unchanged.
  if (!contentModel_ || YQTool::isEmptyString(contentModel_->radio_url)) return;
  startLoading();
  YQAudioPlayControls::setupAudionSession();

  // Must come before avPlayer_ is replaced: the observer has to be removed from the player that
  // issued it.
  removeTimeObserver();
  // Played directly, without the caching loader.
  avPlayerItem_ = PlayerItem::withURL(*contentModel_->radio_url);
  playerObservation_ = std::make_shared<int>(0);
  std::weak_ptr<platform::View> weak = weak_from_this();
  // Item and player report readiness separately: the item's status leads to the progress tick, the
  // player's status starts playback. Neither handler relies on the other having run first.
  avPlayerItem_->status.observe(playerObservation_, [weak](PlayerItem::Status status, auto) {
    if (auto page = lockPage(weak)) page->itemStatusChanged(status);
  });
  avPlayer_ = Player::withItem(avPlayerItem_);
  avPlayer_->status.observe(playerObservation_, [weak](Player::Status status, auto) {
    if (auto page = lockPage(weak)) page->playerStatusChanged(status);
  });
}

void YQClassroomOfferCourseAudioView::startLoading() {
  loadingView_ =
      std::make_shared<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::White);
  // The button's frame is relative to the veil, and the veil has the same edges as the cover, so
  // the frame fits in the cover without conversion.
  loadingView_->setFrame(playButton_->frame());
  coverView_->addSubview(loadingView_);
  loadingView_->startAnimating();
}

void YQClassroomOfferCourseAudioView::endLoading() {
  // Several paths end the loading, so a call with no indicator left has to be harmless.
  if (!loadingView_) return;
  loadingView_->stopAnimating();
  loadingView_->removeFromSuperview();
  loadingView_.reset();
}

void YQClassroomOfferCourseAudioView::itemStatusChanged(PlayerItem::Status status) {
  // Unknown is only the starting value. ReadyToPlay starts the tick, and what remains below is a
  // failure.
  if (status == PlayerItem::Status::Unknown) return;
  if (status == PlayerItem::Status::ReadyToPlay) {
    initPlaySliderTimer();
    return;
  }
  endLoading();
  // A player that got ready before its item failed shows the page as playing: stop that first.
  if (audioState.get() == Playing) {
    avPlayer_->pause();
    // Paused brings back the veil and the play picture and freezes the rotation, which Failed
    // alone would not do.
    audioState = Paused;
  }
  audioState = Failed;
  YQTool::showMessage(kLoadFailedMessage);
}

void YQClassroomOfferCourseAudioView::playerStatusChanged(Player::Status status) {
  // A failed item stays failed: the player's own readiness does not start it.
  if (status != Player::Status::ReadyToPlay || !avPlayer_ || audioState.get() == Failed) return;
  endLoading();
  avPlayer_->play();
  audioState = Playing;
  trackView_->setHidden(false);
}

void YQClassroomOfferCourseAudioView::initPlaySliderTimer() {
  const double duration = playerItemDuration();
  if (std::isnan(duration) || !avPlayer_) return;
  // About two ticks for each point of the ring; a duration that gives no interval falls back.
  double interval = kDefaultTick;
  const double width = audioView_->bounds().width();
  if (std::isfinite(duration) && duration > 0 && width > 0) {
    // A disc of 269 points has an outline of about 845 points. For 300 seconds of audio the tick
    // is 0.5 * 300 / 845, or about 0.18 seconds.
    interval = 0.5 * duration / (std::numbers::pi * width);
  }
  // Written as a negation so that NaN is caught as well as zero.
  if (!(interval > 0)) interval = kDefaultTick;
  removeTimeObserver();
  std::weak_ptr<platform::View> weak = weak_from_this();
  avPlayerObserver_ = avPlayer_->addPeriodicTimeObserver(interval, [weak](double) {
    if (auto page = lockPage(weak)) page->syncPlaySlider();
  });
  // Set after removeTimeObserver(), which clears it.
  tickInterval_ = interval;
}

void YQClassroomOfferCourseAudioView::removeTimeObserver() {
  // The player is asked only if both it and the observer exist. The stored values are cleared in
  // any case, so a second call does nothing more.
  if (avPlayerObserver_ && avPlayer_) avPlayer_->removeTimeObserver(*avPlayerObserver_);
  avPlayerObserver_.reset();
  tickInterval_.reset();
}

void YQClassroomOfferCourseAudioView::syncPlaySlider() {
  const double duration = playerItemDuration();
  // An unknown length empties the arc. A length that is infinite or zero gives no usable fraction,
  // so the check below leaves arc and knob where they are.
  if (std::isnan(duration)) {
    progressLayer_->setStrokeEnd(0);
    return;
  }
  if (!std::isfinite(duration) || !(duration > 0)) return;
  // The stroke end is the played share of the whole: 75 of 300 seconds gives 0.25, a quarter of
  // the ring.
  progressLayer_->setStrokeEnd(avPlayer_->currentTime() / duration);
  updateTrackViewFrame();
}

void YQClassroomOfferCourseAudioView::updateTrackViewFrame() {
  // The angle runs clockwise from the top, like the ring's path. A stroke end of 0.25 gives pi /
  // 2: the sine is 1 and the cosine 0, so the knob stands at the far right. The cosine is
  // subtracted because y grows downward. The cover is centered in the disc, so its middle serves
  // as the ring's center.
  const double theta = 2 * std::numbers::pi * progressLayer_->strokeEnd();
  const double radius = audioView_->bounds().height() / 2;
  const auto cover = coverView_->frame();
  const double cx = cover.midX() + radius * std::sin(theta);
  const double cy = cover.midY() - radius * std::cos(theta);
  // Moved by its transform: any frame change lays the window out again, which would put the
  // knob straight back at its constrained place at the top of the ring.
  const auto place = trackView_->center();
  trackView_->setTransform(platform::Transform::translation(cx - place.x, cy - place.y));
}

void YQClassroomOfferCourseAudioView::beginAnimate() {
  auto& layer = coverView_->layer();
  // The turn stays on the layer while paused, so finding it means that it only has to go on from
  // its old angle.
  if (layer.animationForKey(kRotationKey)) {
    resumeAnimate();
    return;
  }
  // A turn removed while it stood still (in the background) left the layer's time frozen; a
  // new turn starts upright and moves.
  layer.setSpeed(1);
  layer.setTimeOffset(0);
  layer.setBeginTime(0);
  auto turn = platform::LayerAnimation::basic("transform.rotation.z");
  turn->toValue = static_cast<double>(static_cast<float>(2 * std::numbers::pi));
  turn->duration = kTurnDuration;
  // One turn repeats without end; pauseAnimate() or endAnimate() stops it.
  turn->repeatCount = INFINITY;
  layer.addAnimation(turn, kRotationKey);
}

// Speed 0 stops the layer's clock, and the time offset holds it at the moment of the pause, so the
// cover keeps its angle. The time must be read before the speed changes. On a layer already frozen
// it reads the same value again, so a second call does not move the cover.
void YQClassroomOfferCourseAudioView::pauseAnimate() {
  auto& layer = coverView_->layer();
  const double paused = layer.localTime();
  layer.setSpeed(0);
  layer.setTimeOffset(paused);
}

void YQClassroomOfferCourseAudioView::resumeAnimate() {
  auto& layer = coverView_->layer();
  // Read first, because the next lines clear it.
  const double paused = layer.timeOffset();
  layer.setSpeed(1);
  layer.setTimeOffset(0);
  layer.setBeginTime(0);
  // Shifts the layer's start by the length of the pause. If it was frozen at 12 and its clock now
  // reads 20, it begins at 8 and goes on at 20 - 8 = 12, with the same angle. The begin time is
  // set to 0 beforehand so that the clock reads without an old shift.
  layer.setBeginTime(layer.localTime() - paused);
}

void YQClassroomOfferCourseAudioView::endAnimate() {
  coverView_->layer().removeAnimationForKey(kRotationKey);
}

void YQClassroomOfferCourseAudioView::playerShouldPause(const nlohmann::json& userInfo) {
  const auto id = userInfo.is_object() ? userInfo.find("contentId") : userInfo.end();
  // The page whose content the message names plays on; the others pause. A message without a
  // usable id counts as foreign and pauses this page too. The type is checked before get(), which
  // would throw for a value that is not a string.
  const bool own = userInfo.is_object() && id != userInfo.end() && id->is_string() &&
                   contentModel_ && contentModel_->content_id == id->get<std::string>();
  if (own || !isPlaying()) return;
  avPlayer_->pause();
  audioState = Paused;
  // A page that gave way must not start again when a later interruption ends.
  currentPlayer_ = false;
}

void YQClassroomOfferCourseAudioView::playerItemDidReachEnd() {
  // Starts over until the user pauses it.
  avPlayer_->seekTo(0);
  // Going through Paused lets the state's observers see a stop and a new start; the rotation
  // freezes and goes on from the same angle.
  audioState = Paused;
  audioState = Playing;
  avPlayer_->play();
}

void YQClassroomOfferCourseAudioView::playerWasInterruption(bool began) {
  // Every page listens for interruptions, but only the one last started by its button, and with a
  // player, may react. Otherwise several pages could start to sound when the interruption ends.
  if (!currentPlayer_ || !avPlayer_) return;
  if (began) {
    avPlayer_->pause();
    audioState = Paused;
    pauseAnimate();
  } else {
    avPlayer_->play();
    audioState = Playing;
    beginAnimate();
  }
}

void YQClassroomOfferCourseAudioView::didEnterBackground() {
  // Removes the turn for the time in the background; the audio itself is not paused here.
  endAnimate();
  setPlayCenterInfo();
}

void YQClassroomOfferCourseAudioView::didBecomeActive() {
  // A paused page needs no rotation until it is played. For a playing one, beginAnimate() adds a
  // new turn in place of the one removed in the background.
  if (!isPlaying()) return;
  audioState = Playing;
  beginAnimate();
}

void YQClassroomOfferCourseAudioView::setPlayCenterInfo() {
  using Status = platform::RemoteCommand::Status;
  auto& commands = platform::RemoteCommandCenter::shared();
  // One pair per page, holding it weakly and removed when it goes.
  if (!pauseTarget_) {
    std::weak_ptr<platform::View> weak = weak_from_this();
    pauseTarget_ = commands.pauseCommand().addTarget([weak] {
      if (auto page = lockPage(weak)) page->pause();
      return Status::Success;
    });
    playTarget_ = commands.playCommand().addTarget([weak] {
      if (auto page = lockPage(weak)) page->play();
      return Status::Success;
    });
  }
  platform::NowPlayingInfo info;
  // Title, artwork and times are a snapshot taken at this call. Without a course name the default
  // title is shown, and without a player the elapsed time is 0.
  info.title = courseName_.value_or(kDefaultTitle);
  info.artwork = coverView_->image();
  info.playbackDuration = playerItemDuration();
  info.elapsedPlaybackTime = avPlayer_ ? avPlayer_->currentTime() : 0;
  platform::NowPlayingInfoCenter::shared().setNowPlayingInfo(info);
}

void YQClassroomOfferCourseAudioView::removePlayCenterInfo() {
  // The center is shared by the whole application, so this clears the entry whichever page set it.
  platform::NowPlayingInfoCenter::shared().setNowPlayingInfo(std::nullopt);
}
