/*
 * Shows an audio bar and runs it from a tap to playback. The first tap posts the stop
 * notification, then prepareForPlay shows a spinner, makes an item and a player and observes the
 * status of both. The item becoming ready starts the progress and sets the length label; the
 * player becoming ready removes the spinner and starts the sound. Later taps toggle that player
 * until stopPlayer drops it, after which a tap prepares a new one. Callbacks hold the view weakly
 * and do nothing once it is gone.
 */
#include "player/YQAudioPlayView.h"

#include <cmath>
#include <cstdio>

#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"
#include "player/DUDurodiAVURLAsset.h"

using platform::Color;
using platform::Player;
using platform::PlayerItem;

namespace {

std::shared_ptr<YQAudioPlayView> lockView(const std::weak_ptr<platform::View>& weak) {
  // The static cast holds because the weak pointers passed in come from weak_from_this of a
  // YQAudioPlayView.
  return std::static_pointer_cast<YQAudioPlayView>(weak.lock());
}

}  // namespace

std::shared_ptr<YQAudioPlayView> YQAudioPlayView::initWithFrame(const platform::Rect& frame) {
  auto view = std::make_shared<YQAudioPlayView>(frame);
  // Both steps call weak_from_this, which is still empty inside the constructor, so they run once
  // the shared pointer exists. A view made by the constructor alone has no subviews and no
  // observers.
  view->setupSubviews();
  view->setupNotification();
  return view;
}

YQAudioPlayView::YQAudioPlayView(const platform::Rect& frame) : View(frame) {
  setBackgroundColor(Color::rgb(249, 251, 252));
  layer().setBorderWidth(0.5);
  layer().setBorderColor(Color::rgb(231, 235, 237));
  layer().setCornerRadius(25);
  setClipsToBounds(true);
}

YQAudioPlayView::~YQAudioPlayView() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  controls_.stopFollowingProgress();
  // The controls keep the item even after stopPlayer has dropped the player, so it is still at
  // hand here.
  aa_cancleTask(controls_.item());
}

void YQAudioPlayView::setupSubviews() {
  // A strong pointer here would form a cycle: the view owns the controls, they own the icon, and
  // the icon holds the tap action.
  std::weak_ptr<platform::View> weak = weak_from_this();
  controls_.onTap([weak] {
    if (auto self = lockView(weak)) self->playGesture();
  });
  addSubview(playingView());
  addSubview(playSlider());
  addSubview(dateLabel());
  playingView()->makeConstraints([](platform::ConstraintMaker& make) {
    make.size().equalTo(platform::Size{25, 25});
    make.left().equalTo(20);
    make.centerY().equalTo(0);
  });
  playSlider()->makeConstraints([](platform::ConstraintMaker& make) {
    // The icon ends at 20 + 25 = 45, which leaves 15 points before the bar. The 60 points on the
    // right hold the label, so a view 300 points wide has a bar of 180.
    make.left().equalTo(60);
    make.right().equalTo(-60);
    make.centerY().equalTo(0);
  });
  dateLabel()->makeConstraints([](platform::ConstraintMaker& make) {
    make.right().equalTo(-20);
    make.centerY().equalTo(0);
  });
}

void YQAudioPlayView::setupNotification() {
  std::weak_ptr<platform::View> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(kShouldDownNotification, static_cast<const void*>(this),
                     [weak](const platform::Notification&) {
                       // The notification's content is not looked at: any post stops this view,
                       // its own included.
                       if (auto self = lockView(weak)) self->stopPlayer();
                     });
  // Only the end of this view's own item counts; other players end items too.
  center.addObserver(PlayerItem::kDidPlayToEndNotification, static_cast<const void*>(this),
                     [weak](const platform::Notification& note) {
                       auto self = lockView(weak);
                       if (self) self->controls_.itemDidReachEnd(note.objectPointer());
                     });
}

void YQAudioPlayView::setAudioUrl(const std::optional<std::string>& url) {
  // Setting the same address again leaves a running player alone, so filling a row anew with the
  // same data does not cut off its sound.
  if (audioUrl_ && url == audioUrl_) return;
  audioUrl_ = url;
  stopPlayer();
}

void YQAudioPlayView::setDuration(const std::optional<std::string>& duration) {
  duration_ = duration;
  // The given text stands until the item is ready; then itemStatusChanged writes the measured
  // length over it.
  dateLabel()->setText(duration.value_or(""));
}

void YQAudioPlayView::prepareForReuse() {
  stopPlayer();
  dateLabel()->setText("");
  playSlider()->setValue(0);
}

void YQAudioPlayView::stopPlayer() {
  // Pausing comes first because it needs the player that the next line drops; it also stills the
  // icon.
  controls_.pause();
  controls_.releasePlayer();
  // A stop while loading must not leave the spinner in place of the play button.
  stopLoading();
}

void YQAudioPlayView::playGesture() {
  if (!audioUrl_) return;
  // Toggling needs no stop post: had another view of this class been prepared since, its post
  // would have dropped this player.
  if (avPlayer()) {
    controls_.toggle();
    return;
  }
  // Posted before preparing, because this view listens too and would otherwise drop the player it
  // had just made.
  platform::NotificationCenter::defaultCenter().post(kShouldDownNotification,
                                                     nlohmann::json{{"object", "all"}});
  prepareForPlay();
}

void YQAudioPlayView::prepareForPlay() {
  startLoading();
  YQAudioPlayControls::setupAudionSession();

  auto self = std::static_pointer_cast<YQAudioPlayView>(shared_from_this());
  controls_.stopFollowingProgress();
  // The delegate pointer points at this view's delegate base but shares ownership with self, so no
  // second owner of the view is created.
  auto item = aa_playerItemWithURL(
      *audioUrl_, std::shared_ptr<DUDurodiAVURLAssetResourceLoaderDelegate>(self, this));
  controls_.setItem(item);
  // The observations below are tied to this new object; those of an earlier preparation lose their
  // owner here.
  observation_ = std::make_shared<int>(0);
  std::weak_ptr<platform::View> weak = weak_from_this();
  // Observed before a player gets the item, so a status change that this sets off is not missed.
  item->status.observe(observation_, [weak](PlayerItem::Status status, PlayerItem::Status) {
    if (auto view = lockView(weak)) view->itemStatusChanged(status);
  });
  controls_.setPlayer(Player::withItem(item));
  controls_.player()->status.observe(observation_, [weak](Player::Status status, Player::Status) {
    if (auto view = lockView(weak)) view->playerStatusChanged(status);
  });
}

void YQAudioPlayView::startLoading() {
  playingView()->setHidden(true);
  // Removes a spinner left from an earlier start, so that two never lie on top of each other.
  if (loadingView_) loadingView_->removeFromSuperview();
  loadingView_ =
      std::make_shared<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::Gray);
  // Takes the icon's frame as it is now; the spinner has no constraints of its own.
  loadingView_->setFrame(playingView()->frame());
  addSubview(loadingView_);
  loadingView_->startAnimating();
}

void YQAudioPlayView::stopLoading() {
  playingView()->setHidden(false);
  if (!loadingView_) return;
  loadingView_->stopAnimating();
  loadingView_->removeFromSuperview();
  loadingView_.reset();
}

void YQAudioPlayView::playerStatusChanged(Player::Status status) {
  // The player is gone when the view was stopped while loading; a late ready status must not start
  // anything then.
  if (status != Player::Status::ReadyToPlay || !avPlayer()) return;
  stopLoading();
  controls_.play();
}

void YQAudioPlayView::itemStatusChanged(PlayerItem::Status status) {
  if (status == PlayerItem::Status::Unknown) return;
  if (status == PlayerItem::Status::ReadyToPlay) {
    // Gives nothing when the player has been dropped meanwhile, and the label keeps its text.
    if (auto length = controls_.followProgress()) {
      dateLabel()->setText(formatStringFromSeconds(*length));
    }
  } else {
    stopLoading();
    YQTool::showMessage("获取音频资源失败");
  }
}

std::string YQAudioPlayView::formatStringFromSeconds(double seconds) {
  // Lengths that are not a time (a stream without end, a bad value) read as 0.
  const double whole = std::isfinite(seconds) && seconds > 0 ? std::ceil(seconds) : 0.0;
  // Casting a double too large for long long is undefined, so huge lengths read as 0. As examples,
  // 61.2 rounds up to 62 and gives "01:02", and 3725 gives "02:05".
  const long long s = whole < 9.0e15 ? static_cast<long long>(whole) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld", (s / 60) % 60, s % 60);
  return text;
}
