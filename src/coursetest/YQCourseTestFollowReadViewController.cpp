/*
 * Walks through the model's sentences: play one, record and evaluate the child, show the stars,
 * then go on or report the final score. Callbacks drive it: the player's end state starts the
 * recording, the session's score opens the buttons, and the buttons lead back into the loop.
 * optionIndex_ picks the sentence that the steps work on, testState_ decides what the record
 * button does, and two flags tell whether the one player is playing the sentence or the child's
 * recording. viewDidLoad builds the views and the session, so it must run before the other steps.
 */
#include "coursetest/YQCourseTestFollowReadViewController.h"

#include <algorithm>
#include <cmath>

#include "coursetest/ISEPcmConvert.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ShapeLayer.h"

namespace {
constexpr double kStartDelay = 0.5;
constexpr double kRecordButtonDelay = 0.3;
constexpr double kFollowReadButtonFade = 0.2;
constexpr double kRecordAfterSentence = 0.3;
constexpr double kFollowReadEndDelay = 1.5;
constexpr std::int64_t kSampleRate = 16000;
constexpr const char* kFollowReadBlinkKey = "recodingLabel";

platform::Color nextColour() { return platform::Color::rgb(0x24, 0xC7, 0x4F); }

// Where one conversion reports its file, on the converting thread.
struct ConvertedFile : ISEPcmConvertDelegate {
  // Stays empty when no file is reported, and the option's recording URL is then left as it was.
  std::optional<std::string> fileURL;
  void pcmConvertDidEnd(ISEPcmConvert&, const std::string& url) override { fileURL = url; }
};

std::shared_ptr<platform::Button> smallButton(const std::string& title, platform::Color colour) {
  auto button = platform::Button::make(platform::ButtonType::Custom);
  button->setTitle(title);
  button->setTitleColor(colour);
  button->titleLabel()->setFont(platform::Font::system(13));
  button->setContentEdgeInsets({3, 5, 3, 5});
  // The buttons start hidden because they make sense only after a score; evaluationDidScore shows
  // them.
  button->setHidden(true);
  return button;
}
}  // namespace

// Stops the pending recording and the delayed steps, which would otherwise stay scheduled after
// the screen is gone.
YQCourseTestFollowReadViewController::~YQCourseTestFollowReadViewController() {
  if (recordTimer_) recordTimer_->invalidate();
  for (const auto& step : steps_) step->invalidate();
}

// Relies on a shared_ptr owning the screen, so it can't be used in the constructor or the
// destructor.
std::shared_ptr<YQCourseTestFollowReadViewController> YQCourseTestFollowReadViewController::self() {
  return std::static_pointer_cast<YQCourseTestFollowReadViewController>(shared_from_this());
}

// Runs a step later on the main queue. Callers pass steps that capture a plain this, so the weak
// pointer is checked first and the step is dropped once the screen has gone.
void YQCourseTestFollowReadViewController::after(double seconds, std::function<void()> step) {
  // Timers that have fired or been stopped are cleared out on each call, so the list doesn't grow
  // with every step.
  std::erase_if(steps_, [](const platform::TimerPtr& timer) { return !timer->isValid(); });
  std::weak_ptr<YQCourseTestFollowReadViewController> weak = self();
  steps_.push_back(platform::MainQueue::shared().after(seconds, [weak, step = std::move(step)] {
    if (weak.lock()) step();
  }));
}

void YQCourseTestFollowReadViewController::setModel(
    std::shared_ptr<YQCourseTestFollowReadModel> model) {
  model_ = std::move(model);
}

// Gives null without a model or with an index outside the list; three options allow 0 to 2.
// Callers treat null as nothing to do.
std::shared_ptr<YQCourseTestFollowReadOptionModel>
YQCourseTestFollowReadViewController::currentOption() const {
  if (!model_ || optionIndex_ < 0 ||
      optionIndex_ >= static_cast<std::int64_t>(model_->options.size())) {
    return nullptr;
  }
  return model_->options[static_cast<std::size_t>(optionIndex_)];
}

// ---- Views

const std::shared_ptr<YQCourseTestFollowReadOptionView>&
YQCourseTestFollowReadViewController::optionView() {
  // Made on first use. The tap handler holds the screen weakly, because the screen owns the card
  // and a strong pointer would form a cycle.
  if (!optionView_) {
    optionView_ = std::make_shared<YQCourseTestFollowReadOptionView>();
    std::weak_ptr<YQCourseTestFollowReadViewController> weak = self();
    optionView_->speakerView()->addGestureRecognizer(
        std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
          if (auto screen = weak.lock()) screen->playSentenceAudio();
        }));
  }
  return optionView_;
}

void YQCourseTestFollowReadViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto root = view();
  std::weak_ptr<YQCourseTestFollowReadViewController> weak = self();
  const double screenWidth = platform::Display::main().size().width;
  // Gap between the record button and the things around it, tighter on screens narrower than 375.
  const double d = screenWidth < 375 ? 25 : 38;

  cardView_ = std::make_shared<platform::View>();
  cardView_->setBackgroundColor(platform::Color::clear());
  contentView_ = std::make_shared<platform::View>();
  contentView_->setBackgroundColor(platform::Color::clear());
  recordButton_ = platform::Button::make(platform::ButtonType::Custom);
  recordButton_->setImage(platform::Image::named("course-test-read-record"));
  recordButton_->setHidden(true);
  recordButton_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->recordingAction();
      },
      platform::ControlEventTouchUpInside);
  recordingLabel_ = std::make_shared<platform::Label>("正在录音");
  recordingLabel_->setFont(platform::Font::system(15));
  recordingLabel_->setTextColor(yq_contentColor());
  recordingLabel_->setHidden(true);
  cancelButton_ = smallButton("重录", yq_themeColor());
  cancelButton_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->cancelRecordAction();
      },
      platform::ControlEventTouchUpInside);
  nextButton_ = smallButton("下一题 >", nextColour());
  nextButton_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->nextReadAction();
      },
      platform::ControlEventTouchUpInside);
  ratingView_ = std::make_shared<YQRatingView>();
  ratingView_->setMaxRating(3);
  ratingView_->setFullStarImage(platform::Image::named("course-test-full-star"));
  ratingView_->setHalfStarImage(platform::Image::named("course-test-half-star"));
  ratingView_->setEmptyStarImage(platform::Image::named("course-test-empty-star"));
  ratingView_->setMarginLeft(12);
  ratingView_->setMinImageSize({22, 21});
  ratingView_->setEditable(false);
  ratingView_->setHidden(true);
  volumeLayer_ = std::make_shared<platform::ShapeLayer>();
  volumeLayer_->setFillColor(platform::Color::clear());
  volumeLayer_->setStrokeColor(platform::Color::white());
  volumeLayer_->setLineWidth(3);
  volumeLayer_->setLineCap(platform::LineCap::Round);
  // With start and end both at 0 nothing of the ring is drawn; volumeDidChange moves the end.
  volumeLayer_->setStrokeStart(0);
  volumeLayer_->setStrokeEnd(0);
  volumeLayer_->setZPosition(1000);
  recordButton_->layer().addSublayer(volumeLayer_);

  root->addSubview(cardView_);
  root->addSubview(contentView_);
  contentView_->addSubview(recordButton_);
  contentView_->addSubview(recordingLabel_);
  contentView_->addSubview(cancelButton_);
  contentView_->addSubview(nextButton_);
  contentView_->addSubview(ratingView_);

  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  cardView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->topAnchor()).offset(17);
    make.left().equalTo(root).offset(28);
    make.right().equalTo(root).offset(-28);
    // On a screen 375 wide this gives 295 * 9 / 16 + 68, about 234.
    make.height().equalTo((screenWidth - 80) * 9 / 16 + 68);
  });
  contentView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(cardView_->bottomAnchor());
    make.bottom().equalTo(bottom->bottomAnchor());
    make.left().right().equalTo(root);
  });
  recordButton_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(contentView_); });
  recordingLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerX().equalTo(contentView_);
    make.bottom().equalTo(recordButton_->topAnchor()).offset(-d);
  });
  cancelButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(recordButton_);
    make.right().equalTo(recordButton_->leftAnchor()).offset(-d);
  });
  nextButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(recordButton_);
    make.left().equalTo(recordButton_->rightAnchor()).offset(d);
  });
  ratingView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(recordButton_->bottomAnchor()).offset(d);
    make.centerX().equalTo(recordButton_);
    make.width().equalTo(90);
    make.height().equalTo(21);
  });

  // The session gets the screen as a weak owner, since the screen itself holds the session
  // strongly.
  session_ = YQSpeechEvaluationSession::make({false, false},
                                             std::weak_ptr<YQSpeechEvaluationOwner>(self()));
  session_->setupSpeechEngine();
  session_->isEvaluateEnd().observe(shared_from_this(), [weak](const bool& ended, const bool&) {
    auto screen = weak.lock();
    if (!screen) return;
    // The record button is locked for the same span, so a tap can't start playback while the child
    // is being recorded.
    screen->recordButton_->setUserInteractionEnabled(ended);
    // One evaluation at a time on the shared engine: the speaker waits for this one to end.
    screen->optionView()->speakerView()->setUserInteractionEnabled(ended);
  });
}

void YQCourseTestFollowReadViewController::viewWillLayoutSubviews() {
  platform::ViewController::viewWillLayoutSubviews();
  layoutVolumeLayer();
}

void YQCourseTestFollowReadViewController::layoutVolumeLayer() {
  // Layout can be asked for before the button exists, in which case there is no ring to fit
  // either.
  if (!recordButton_) return;
  const double width = recordButton_->bounds().size.width;
  // The path depends on the button's real width, so it is rebuilt on each layout. A button 80 wide
  // gets a square of 70, inset by 5 on each side.
  volumeLayer_->setPath(
      platform::BezierPath::roundedRect({5, 5, width - 10, width - 10}, (width - 5) / 2));
}

void YQCourseTestFollowReadViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQCourseTestFollowReadViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // Scheduled on every appearance, and beginLoadTestView sets the index to 0, so returning to the
  // screen starts again from the first sentence.
  after(kStartDelay, [this] { beginLoadTestView(); });
}

void YQCourseTestFollowReadViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQCourseTestFollowReadViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  // Reads the member and not audioPlayer(), which would create a player just to stop it.
  if (audioPlayer_) audioPlayer_->cancelPlay();
  if (session_) session_->cancel();
}

// ---- Sentences

void YQCourseTestFollowReadViewController::setOptionIndex(std::int64_t index) {
  // Stored before the delegate is told, so a delegate that asks the controller for its index sees
  // the new one.
  optionIndex_ = index;
  if (auto delegate = delegate_.lock()) delegate->followReadView(*this, index);
}

void YQCourseTestFollowReadViewController::setTestState(std::int64_t state) {
  testState_ = state;
  // Indexed by the state itself, so the order must match TestState and the state must lie in 0 to
  // 2.
  static const char* const kImages[] = {"course-test-read-record", "course-test-read-play",
                                        "course-test-read-pause"};
  recordButton_->setImage(platform::Image::named(kImages[state]));
  recordingLabel_->setText(state == kRecording ? "正在录音" : "播放录音");
}

void YQCourseTestFollowReadViewController::beginLoadTestView() {
  if (!model_ || model_->options.empty()) return;
  setOptionIndex(0);
  // Loads the picture without playing; the first sentence is played when the record button has
  // faded in.
  showOption(false);
  auto card = optionView();
  // The card is placed by frame, copied from cardView_, so the layout must be settled before the
  // bounds are read.
  view()->layoutIfNeeded();
  card->setFrame(cardView_->bounds());
  cardView_->addSubview(card);
  after(kRecordButtonDelay, [this] {
    // Made transparent before it is unhidden, so that the fade starts from nothing and the button
    // doesn't flash.
    recordButton_->setAlpha(0);
    recordButton_->setHidden(false);
    std::weak_ptr<YQCourseTestFollowReadViewController> weak = self();
    platform::View::animate(
        kFollowReadButtonFade, [button = recordButton_] { button->setAlpha(1); },
        [weak](bool) {
          auto screen = weak.lock();
          if (!screen) return;
          // The ring takes its size from the button's bounds, so layout is brought up to date
          // before the path is built.
          screen->view()->layoutIfNeeded();
          screen->layoutVolumeLayer();
          screen->playSentenceAudio();
        });
  });
}

// Shows the current option on the card; with `playWhenLoaded` the sentence plays once its
// picture has loaded, whether or not it did.
void YQCourseTestFollowReadViewController::showOption(bool playWhenLoaded) {
  auto option = currentOption();
  if (!option) return;
  auto card = optionView();
  // Left empty unless the sentence is to play after loading, so the loader then has nothing to
  // call back.
  platform::ImageLoader::Completion done;
  if (playWhenLoaded) {
    std::weak_ptr<YQCourseTestFollowReadViewController> weak = self();
    done = [weak](platform::ImagePtr, const std::optional<platform::Error>&,
                  platform::ImageLoader::CacheType, const std::string&) {
      if (auto screen = weak.lock()) screen->playSentenceAudio();
    };
  }
  platform::ImageLoader::shared().setImage(card->imageView(), option->image_url, nullptr, nullptr,
                                           std::move(done));
  card->sentenceLabel()->setText(option->sentence.value_or(std::string()));
}

const std::shared_ptr<DUDurodiAudioPlayer>& YQCourseTestFollowReadViewController::audioPlayer() {
  // Created at the first playing. The player gets the screen as a weak delegate because the screen
  // owns the player.
  if (!audioPlayer_) {
    audioPlayer_ =
        DUDurodiAudioPlayer::initWithDelegate(std::weak_ptr<DUDurodiAudioPlayerDelegate>(self()));
  }
  return audioPlayer_;
}

void YQCourseTestFollowReadViewController::playSentenceAudio() {
  auto option = currentOption();
  if (!option) return;
  // A recording still waiting from an earlier playing is called off, or it would start while the
  // sentence is heard again.
  if (recordTimer_) recordTimer_->invalidate();
  // The flags are set before the player gets its new item, because its state callbacks use them to
  // tell the sentence from the child's recording.
  isPlayOptionSentence_ = true;
  isPlayUserRecording_ = false;
  auto player = audioPlayer();
  player->setAutoPlay(true);
  player->replacePlayerItemURL(option->sentence_url);
}

void YQCourseTestFollowReadViewController::jarvisAudioPlayerDidStateChange(
    DUDurodiAudioPlayer& player, long state) {
  // Reports from a player other than the screen's own are ignored.
  if (&player != audioPlayer_.get()) return;
  const bool playing =
      state == DUDurodiAudioPlayer::kStatePlaying || state == DUDurodiAudioPlayer::kStateResumed;
  const bool stopped = state == DUDurodiAudioPlayer::kStatePaused ||
                       state == DUDurodiAudioPlayer::kStateEnded ||
                       state == DUDurodiAudioPlayer::kStateFailed;
  if (isPlayOptionSentence_) {
    auto speaker = optionView()->speakerView();
    if (playing) speaker->startAnimating();
    if (stopped) speaker->stopAnimating();
    // Only a sentence heard to its end leads to recording; a pause or a failure just stops the
    // speaker's animation.
    if (state == DUDurodiAudioPlayer::kStateEnded) {
      std::weak_ptr<YQCourseTestFollowReadViewController> weak = self();
      if (recordTimer_) recordTimer_->invalidate();
      recordTimer_ = platform::MainQueue::shared().after(kRecordAfterSentence, [weak] {
        if (auto screen = weak.lock()) screen->beginRecording();
      });
    }
  } else if (isPlayUserRecording_) {
    // The state follows the player and not the tap: playing gives state 1, and pause, end or
    // failure gives state 2, from which the recording can be played again.
    if (playing) setTestState(kPlayingRecording);
    if (stopped) setTestState(kRecorded);
  }
}

void YQCourseTestFollowReadViewController::beginRecording() {
  // The blink is added only when the label comes out of hiding; nextReadAction hides it, so each
  // new sentence blinks afresh.
  if (recordingLabel_->isHidden()) {
    recordingLabel_->setHidden(false);
    if (!recordingLabel_->layer().animationForKey(kFollowReadBlinkKey)) {
      auto blink = platform::LayerAnimation::basic("opacity");
      blink->fromValue = 1.0;
      blink->toValue = 0.5;
      blink->duration = 0.5;
      blink->autoreverses = true;
      // One dip takes 0.5 seconds down and 0.5 back, so 3 seconds hold three dips.
      blink->repeatDuration = 3;
      recordingLabel_->layer().addAnimation(blink, kFollowReadBlinkKey);
    }
  }
  startEvaluate();
}

void YQCourseTestFollowReadViewController::startEvaluate() {
  auto option = currentOption();
  if (!option) return;
  session_->startEvaluate(option->sentence);
}

// ---- The engine

void YQCourseTestFollowReadViewController::volumeDidChange(double volume) {
  // The volume is read as a percentage of the ring: 40 draws 0.4 of it.
  volumeLayer_->setStrokeEnd(volume / 100);
}

void YQCourseTestFollowReadViewController::endRecording() { volumeLayer_->setStrokeEnd(0); }

double YQCourseTestFollowReadViewController::ratingForLevel(double level) {
  if (level >= 4.5) return 3.0;
  if (level >= 4.0) return 2.5;
  if (level >= 3.5) return 2.0;
  return 1.0;
}

// Stores the result on the current option, then opens the choices to replay, record again or go
// on. Showing the stars and setting kRecorded here is what makes the record button act as a play
// button.
void YQCourseTestFollowReadViewController::evaluationDidScore(float totalScore) {
  auto option = currentOption();
  if (!option) return;
  option->evaluate_level = static_cast<double>(totalScore);
  option->is_user_recording = true;
  ratingView_->setRating(ratingForLevel(*option->evaluate_level));
  ratingView_->setHidden(false);
  cancelButton_->setHidden(false);
  cancelButton_->setEnabled(true);
  // With three sentences, index 2 is the last, as 2 + 1 >= 3, and the button's title changes to
  // the finishing one.
  const bool last = optionIndex_ + 1 >= static_cast<std::int64_t>(model_->options.size());
  nextButton_->setTitle(last ? "完成 >" : "下一题 >");
  nextButton_->setHidden(false);
  nextButton_->setEnabled(true);
  setTestState(kRecorded);
  // The playable file arrives later; until an option has a recording URL, recordingAction loads
  // nothing for it.
  convertRecording(option);
}

// Turns the raw recording into a file off the main thread. Both closures share the result holder
// and neither holds the screen, so the URL reaches the option even if the screen has closed.
void YQCourseTestFollowReadViewController::convertRecording(
    const std::shared_ptr<YQCourseTestFollowReadOptionModel>& option) {
  const auto pcm = YQSpeechEvaluationSession::pcmURLWithSentence(option->sentence.value_or(""));
  auto converted = std::make_shared<ConvertedFile>();
  // The file belongs to the sentence that was read, wherever the child is by then.
  platform::BackgroundPool::shared().run(
      [pcm, converted] {
        ISEPcmConvert convert(pcm, kSampleRate);
        // Set before the start, because the converter hands over the file's URL through this
        // delegate.
        convert.setDelegate(converted);
        convert.startConvert();
      },
      [option, converted] {
        if (converted->fileURL) option->user_recording_url = converted->fileURL;
      });
}

// ---- Buttons

void YQCourseTestFollowReadViewController::nextReadAction() {
  // Blocks a second tap, which on the last sentence would schedule a second end report;
  // evaluationDidScore enables the button again.
  nextButton_->setEnabled(false);
  const auto count = static_cast<std::int64_t>(model_->options.size());
  if (optionIndex_ + 1 < count) {
    cancelButton_->setHidden(true);
    nextButton_->setHidden(true);
    ratingView_->setHidden(true);
    recordingLabel_->setHidden(true);
    // Takes the button out of play mode, so taps on it do nothing until the next score.
    setTestState(kRecording);
    setOptionIndex(optionIndex_ + 1);
    // Here the sentence waits for its picture, and a picture that fails to load doesn't hold up
    // the practice.
    showOption(true);
    return;
  }
  after(kFollowReadEndDelay, [this] {
    // The score is worked out when the delay ends, not at the tap.
    if (auto delegate = delegate_.lock()) delegate->followReadViewDidEndTest(*this, finalScore());
  });
}

// Throws away the reading and evaluates again at once, without playing the sentence first. The
// level drops to 0, so until a new score comes the sentence adds nothing to the total.
void YQCourseTestFollowReadViewController::cancelRecordAction() {
  auto option = currentOption();
  if (!option) return;
  option->is_user_recording = false;
  option->evaluate_level = 0.0;
  cancelButton_->setHidden(true);
  nextButton_->setHidden(true);
  ratingView_->setHidden(true);
  setTestState(kRecording);
  startEvaluate();
}

void YQCourseTestFollowReadViewController::recordingAction() {
  if (testState_ == kPlayingRecording) {
    // The state isn't changed here; the player's pause report sets it back to kRecorded.
    audioPlayer()->pause();
    return;
  }
  if (testState_ != kRecorded) return;
  // From here the player's reports count for the child's recording, so they move testState_ and no
  // longer start a new recording.
  isPlayOptionSentence_ = false;
  isPlayUserRecording_ = true;
  auto option = currentOption();
  if (option && option->is_user_recording && option->user_recording_url) {
    auto player = audioPlayer();
    player->setAutoPlay(true);
    player->replacePlayerItemURL(option->user_recording_url);
  }
}

std::int64_t YQCourseTestFollowReadViewController::finalScore() const {
  // Without sentences there is no mean, and the division below would have a count of 0.
  if (!model_ || model_->options.empty()) return 0;
  // Each level adds only its whole part.
  std::int64_t total = 0;
  for (const auto& option : model_->options) {
    // A missing option or level counts as 0 but still stays in the count, so it lowers the mean.
    const double level = option ? option->evaluate_level.value_or(0) : 0;
    // A level outside the engine's range counts as its nearest end.
    const double held = std::isnan(level) ? 0 : std::clamp(level, 0.0, 5.0);
    // Cutting after each addition keeps the total whole: 4.6, 3.9 and 5.0 give 4, then 7.9 cut to
    // 7, then 12.
    total = static_cast<std::int64_t>(std::trunc(static_cast<double>(total) + held));
  }
  // The count is a double so that the mean keeps its fraction: a total of 11 over 3 gives 3.67,
  // then 73.3, returned as 73.
  const double count = static_cast<double>(model_->options.size());
  return static_cast<std::int64_t>(std::trunc(static_cast<double>(total) / count * 100 / 5));
}
