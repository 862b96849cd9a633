#include "coursetest/YQCourseTestDialogViewController.h"

#include <cmath>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Slider.h"

namespace {
constexpr double kMargin = 12;
constexpr double kRecordButtonFade = 0.5;
constexpr double kResultGrow = 0.3;
// Delays count in seconds from the verdict. kHintsDelay has to stay below kSecondMissDelay and
// kPassDelay: the hints are shown by one step and hidden by a later one, and in the other order
// they would stay up over the next line.
constexpr double kHintsDelay = 0.5;
constexpr double kHintsFade = 0.3;
constexpr double kPassDelay = 0.7;
constexpr double kSecondMissDelay = 0.6;
constexpr double kEndDelay = 1.5;
// A score must be above this to pass; exactly 3.5 is a miss.
constexpr double kPassScore = 3.5;
constexpr const char* kBlinkKey = "recodingLabel";

// Playing times drawn over the video, with a soft shadow so they read on any picture.
platform::AttributedString timeText(const std::string& text, const platform::Color& colour) {
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(13);
  attributes.foregroundColor = colour;
  attributes.shadow = platform::TextShadow{{1, 1}, 1.2, platform::Color::rgb(66, 66, 66)};
  return platform::AttributedString(text, attributes);
}

std::shared_ptr<platform::Label> label(double size, const platform::Color& colour) {
  auto l = std::make_shared<platform::Label>();
  l->setFont(platform::Font::system(size));
  l->setTextColor(colour);
  return l;
}
}  // namespace

// Cancels the steps still waiting, as their functions hold a plain pointer to this screen.
YQCourseTestDialogViewController::~YQCourseTestDialogViewController() {
  for (const auto& step : steps_) step->invalidate();
}

// Needs a shared_ptr that already owns the screen, so it can't be used in a constructor or the
// destructor.
std::shared_ptr<YQCourseTestDialogViewController> YQCourseTestDialogViewController::self() {
  return std::static_pointer_cast<YQCourseTestDialogViewController>(shared_from_this());
}

// Runs a step later, provided the screen still exists by then; that check is what lets callers
// capture this. Timers no longer valid are dropped first, so steps_ doesn't grow with every line.
void YQCourseTestDialogViewController::after(double seconds, std::function<void()> step) {
  std::erase_if(steps_, [](const platform::TimerPtr& timer) { return !timer->isValid(); });
  std::weak_ptr<YQCourseTestDialogViewController> weak = self();
  steps_.push_back(platform::MainQueue::shared().after(seconds, [weak, step = std::move(step)] {
    if (weak.lock()) step();
  }));
}

// Gives 0 without a model, so a test of optionIndex_ against it also guards the uses of model_
// that follow.
std::int64_t YQCourseTestDialogViewController::lineCount() const {
  return model_ ? static_cast<std::int64_t>(model_->options.size()) : 0;
}

// ---- Views

void YQCourseTestDialogViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto root = view();
  std::weak_ptr<YQCourseTestDialogViewController> weak = self();
  const double screenWidth = platform::Display::main().size().width;

  previewView_ = std::make_shared<YQBaseVideoPreviewView>();
  playButton_ = platform::Button::make(platform::ButtonType::Custom);
  playButton_->setImage(platform::Image::named("classroom-course-section-video-play"));
  playButton_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->replay();
      },
      platform::ControlEventTouchUpInside);
  dateLabel_ = std::make_shared<platform::Label>();
  dateLabel_->setAttributedText(timeText("00:00", yq_themeColor()));
  durationLabel_ = std::make_shared<platform::Label>();
  durationLabel_->setAttributedText(timeText("/00:00", platform::Color::white()));
  dateSlider_ = std::make_shared<platform::Slider>();
  dateSlider_->setMinimumValue(0);
  dateSlider_->setMinimumTrackImage(platform::Image::named("course-test-dialog-track-min"));
  dateSlider_->setMaximumTrackImage(platform::Image::named("course-test-dialog-track-max"));
  dateSlider_->setThumbImage(platform::Image::named("course-test-dialog-track"));
  // The slider only displays the position; showTimes moves it, and the player's state reports set
  // its maximum.
  dateSlider_->setUserInteractionEnabled(false);
  reminderLabel_ = label(13, yq_titleColor());
  reminderLabel_->setText("悄悄告诉你：");
  reminderLabel_->setHidden(true);
  answerLabel_ = label(17, yq_titleColor());
  answerLabel_->setNumberOfLines(0);
  answerLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  answerLabel_->setPreferredMaxLayoutWidth(screenWidth - 2 * kMargin);
  answerLabel_->setHidden(true);
  contentView_ = std::make_shared<platform::View>();
  recordingLabel_ = label(15, yq_contentColor());
  recordingLabel_->setText("正在录音");
  recordingLabel_->setHidden(true);
  recordButton_ = platform::Button::make(platform::ButtonType::Custom);
  recordButton_->setImage(platform::Image::named("course-test-read-record"));
  recordButton_->setHidden(true);
  recordButton_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->record();
      },
      platform::ControlEventTouchUpInside);
  resultView_ =
      std::make_shared<platform::ImageView>(platform::Image::named("course-test-dialog-again"));
  resultView_->setHidden(true);
  volumeLayer_ = std::make_shared<platform::ShapeLayer>();
  volumeLayer_->setFillColor(platform::Color::clear());
  volumeLayer_->setLineWidth(3);
  volumeLayer_->setLineCap(platform::LineCap::Round);
  volumeLayer_->setStrokeColor(platform::Color::white());
  volumeLayer_->setStrokeStart(0);
  volumeLayer_->setStrokeEnd(0);
  // Keeps the volume ring in front of the button's other layers.
  volumeLayer_->setZPosition(1000);
  recordButton_->layer().addSublayer(volumeLayer_);

  for (const auto& v :
       std::vector<platform::ViewPtr>{previewView_, playButton_, dateLabel_, durationLabel_,
                                      dateSlider_, reminderLabel_, answerLabel_, contentView_}) {
    root->addSubview(v);
  }
  contentView_->addSubview(recordingLabel_);
  contentView_->addSubview(recordButton_);
  contentView_->addSubview(resultView_);

  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  previewView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->topAnchor());
    make.left().right().equalTo(root);
    make.height().equalTo(screenWidth * 9 / 16);
  });
  playButton_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(previewView_); });
  // The elapsed time sits just left of the total, both at the picture's lower right.
  dateLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.bottom().equalTo(previewView_->bottomAnchor()).offset(-8);
  });
  durationLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(dateLabel_->rightAnchor());
    make.right().equalTo(previewView_->rightAnchor()).offset(-10);
    make.bottom().equalTo(previewView_->bottomAnchor()).offset(-8);
  });
  dateSlider_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(previewView_->bottomAnchor()).offset(0.5);
    make.left().right().equalTo(root);
  });
  reminderLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(dateSlider_->bottomAnchor()).offset(18);
    make.left().equalTo(root).offset(kMargin);
    make.right().equalTo(root).offset(-kMargin);
  });
  answerLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(reminderLabel_->bottomAnchor()).offset(11);
    make.left().equalTo(root).offset(kMargin);
    make.right().equalTo(root).offset(-kMargin);
  });
  // Hung from the reminder and not from the answer, so the record button, centred in this view,
  // keeps its place however many lines the answer takes.
  contentView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(reminderLabel_->bottomAnchor()).offset(54);
    make.left().right().equalTo(root);
    make.bottom().equalTo(bottom->bottomAnchor());
  });
  recordButton_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(contentView_); });
  recordingLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.centerX().equalTo(recordButton_);
    make.bottom().equalTo(recordButton_->topAnchor()).offset(-15);
  });

  // The model has to be set before the view loads. Without a video address player_ stays null,
  // which is why the other methods test it before playing or seeking.
  if (model_ && model_->video_url_f30) {
    player_ =
        DUDurodiAudioPlayer::initWithDelegate(std::weak_ptr<DUDurodiAudioPlayerDelegate>(self()));
    player_->replacePlayerItemURL(model_->video_url_f30);
    previewView_->setPlayer(player_->avPlayer());
  }

  session_ = YQSpeechEvaluationSession::make({YQGlobalConfig::isEnableDebug(), true},
                                             std::weak_ptr<YQSpeechEvaluationOwner>(self()));
  session_->setupSpeechEngine();
  // Both observers hold the screen weakly, since the screen itself owns the session and the miss
  // counter they watch.
  session_->isEvaluateEnd().observe(shared_from_this(), [weak](const bool&, const bool&) {
    if (auto screen = weak.lock()) screen->updateRecordButtonTouches();
  });
  // A second miss closes the button at once; only an evaluation's end opens it again.
  optionWrongTimes_.observe(shared_from_this(),
                            [weak](const std::int64_t& misses, const std::int64_t&) {
                              auto screen = weak.lock();
                              if (screen && misses >= 2)
                                screen->recordButton_->setUserInteractionEnabled(false);
                            });
}

void YQCourseTestDialogViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  const auto button = recordButton_->frame();
  const double width = button.size.width;
  // The ring lies 5 points inside the button's edges; a button 100 wide gives a 90 by 90 outline.
  // The path is set here because the button's size is known only after layout.
  volumeLayer_->setPath(
      platform::BezierPath::roundedRect({5, 5, width - 10, width - 10}, (width - 5) / 2));
  // A hidden picture waits as an empty frame at the button's centre, ready to grow from there. A
  // visible one is left alone, or a layout pass would collapse it.
  if (resultView_->isHidden()) {
    resultView_->setFrame(
        {button.origin.x + width / 2, button.origin.y + button.size.height / 2, 0, 0});
  }
}

// Touches off while an evaluation runs and once the line has two misses.
void YQCourseTestDialogViewController::updateRecordButtonTouches() {
  recordButton_->setUserInteractionEnabled(session_->isEvaluateEnd().get() &&
                                           optionWrongTimes_.get() < 2);
}

// ---- Appearance and countdown

void YQCourseTestDialogViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQCourseTestDialogViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  startCountDown();
}

void YQCourseTestDialogViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
  // Ends whichever stage is under way: the countdown, so that start isn't called, then the
  // evaluation, then playback.
  countDown_->stop();
  session_->cancel();
  if (player_) player_->cancelPlay();
}

void YQCourseTestDialogViewController::startCountDown() {
  std::weak_ptr<YQCourseTestDialogViewController> weak = self();
  countDown_->start(view(), "准备好哦，对话\n即将开始", [weak] {
    if (auto screen = weak.lock()) screen->start();
  });
}

// ---- Lines

void YQCourseTestDialogViewController::setOptionIndex(std::int64_t index) {
  optionIndex_ = index;
  if (auto delegate = delegate_.lock()) delegate->dialogViewController(*this, index);
}

void YQCourseTestDialogViewController::start() {
  finalWrongOptions_ = 0;
  setOptionIndex(0);
  loadOption();
}

// Makes the line at optionIndex_ current and lets the video run on to its trigger. Past the last
// line, or with no lines, currentOption_ is null and the video plays without stopping.
void YQCourseTestDialogViewController::loadOption() {
  currentOption_ = optionIndex_ < lineCount()
                       ? model_->options[static_cast<std::size_t>(optionIndex_)]
                       : nullptr;
  answerLabel_->setText(currentOption_ ? currentOption_->sentence.value_or(std::string())
                                       : std::string());
  optionWrongTimes_ = 0;
  triggered_ = false;
  playButton_->setHidden(true);
  if (player_) player_->play();
}

void YQCourseTestDialogViewController::jarvisAudioPlayerCurrentTime(DUDurodiAudioPlayer& player,
                                                                    double seconds) {
  if (&player != player_.get()) return;
  // With a trigger at 4.0, a report at 4.03 passes by and one at 4.06 pauses. triggered_ lets this
  // happen once per arrival, and a line without a trigger time counts as due at 0.
  if (currentOption_ && !triggered_ &&
      seconds - currentOption_->trigger_second.value_or(0) >= kTriggerMargin) {
    triggerReached();
  }
  showTimes(seconds);
}

void YQCourseTestDialogViewController::showTimes(double seconds) {
  dateSlider_->setValue(seconds);
  dateLabel_->setAttributedText(
      timeText(DUDurodiAudioPlayer::formatStringFromSeconds(seconds), yq_themeColor()));
}

void YQCourseTestDialogViewController::triggerReached() {
  triggered_ = true;
  player_->pause();
  playButton_->setHidden(false);
  if (optionIndex_ != 0) {
    beginRecording();
    return;
  }
  recordButton_->setAlpha(0);
  recordButton_->setHidden(false);
  std::weak_ptr<YQCourseTestDialogViewController> weak = self();
  platform::View::animate(
      kRecordButtonFade, [button = recordButton_] { button->setAlpha(1); },
      [weak](bool) {
        if (auto screen = weak.lock()) screen->beginRecording();
      });
}

void YQCourseTestDialogViewController::beginRecording() {
  // A label still showing keeps its present blink. One blink takes a second, half down and half
  // back, so a repeat time of 3 gives three; the label then stays until endRecording or a score
  // hides it.
  if (recordingLabel_->isHidden()) {
    recordingLabel_->setHidden(false);
    if (!recordingLabel_->layer().animationForKey(kBlinkKey)) {
      auto blink = platform::LayerAnimation::basic("opacity");
      blink->fromValue = 1.0;
      blink->toValue = 0.3;
      blink->duration = 0.5;
      blink->autoreverses = true;
      blink->repeatDuration = 3;
      recordingLabel_->layer().addAnimation(blink, kBlinkKey);
    }
  }
  if (optionIndex_ < lineCount()) {
    session_->startEvaluate(model_->options[static_cast<std::size_t>(optionIndex_)]->sentence);
  }
}

// ---- The engine

void YQCourseTestDialogViewController::volumeDidChange(double volume) {
  // A volume of 40 draws 0.4 of the ring.
  volumeLayer_->setStrokeEnd(volume / 100);
}

void YQCourseTestDialogViewController::endRecording() { recordingLabel_->setHidden(true); }

void YQCourseTestDialogViewController::evaluationDidScore(float totalScore) {
  if (optionIndex_ >= lineCount()) return;
  const double score = static_cast<double>(totalScore);
  // A second try overwrites the first one's score, so the model keeps the latest attempt.
  model_->options[static_cast<std::size_t>(optionIndex_)]->evaluate_score = score;
  judge(score);
  recordingLabel_->setHidden(true);
}

std::string YQCourseTestDialogViewController::resultImageName(double score, bool missedBefore) {
  // Each bound is exclusive: 4.5 is still excellent, 4.0 is good, and 3.5 is a miss.
  if (score > 4.5) return "course-test-dialog-perfect";
  if (score > 4.0) return "course-test-dialog-excellent";
  if (score > kPassScore) return "course-test-dialog-good";
  return missedBefore ? "course-test-dialog-fail-again" : "course-test-dialog-try-again";
}

void YQCourseTestDialogViewController::judge(double score) {
  // The picture is chosen before the miss is counted: on a first miss optionWrongTimes_ is 0 and
  // gives try-again, on a second it is 1 and gives fail-again.
  resultView_->setImage(platform::Image::named(resultImageName(score, optionWrongTimes_ >= 1)));
  if (score > kPassScore) {
    // After a pass on the last line the picture and hints stay up while the video plays on; on
    // earlier lines they are cleared for the next one.
    const bool last = optionIndex_ + 1 >= lineCount();
    after(kPassDelay, [this, last] {
      if (!last) {
        putAwayResult();
        hideHints();
      }
      nextOption();
    });
  } else {
    optionWrongTimes_ = optionWrongTimes_ + 1;
    // Only the second miss counts the line as wrong and moves on. After a first miss nothing is
    // scheduled, and a pass on the second try leaves finalWrongOptions_ unchanged.
    if (optionWrongTimes_ == 2) {
      ++finalWrongOptions_;
      after(kSecondMissDelay, [this] {
        putAwayResult();
        hideHints();
        nextOption();
      });
    }
  }
  showResult();
  after(kHintsDelay, [this] {
    for (const auto& hint : {reminderLabel_, answerLabel_}) {
      // Hints shown after a first miss stay through the second try, so they aren't faded in again.
      // A hidden one is made transparent before it is unhidden, or it would flash at full
      // strength.
      if (!hint->isHidden()) continue;
      hint->setAlpha(0);
      hint->setHidden(false);
      platform::View::animate(kHintsFade, [hint] { hint->setAlpha(1); });
    }
  });
}

void YQCourseTestDialogViewController::showResult() {
  // If a picture is already up, judge has just changed its image and the frame is kept.
  if (!resultView_->isHidden()) return;
  // The picture grows from the record button's place, wherever layout has put it by now.
  view()->layoutIfNeeded();
  const auto button = recordButton_->frame();
  const auto size = resultView_->image() ? resultView_->image()->size() : platform::Size{};
  resultView_->setFrame(
      {button.origin.x + button.size.width / 2, button.origin.y + button.size.height / 2, 0, 0});
  // Undoes the fade of putAwayResult, which leaves the alpha at 0.
  resultView_->setAlpha(1);
  resultView_->setHidden(false);
  // Centred on the button, with its bottom edge 15 above it. For a button at (150, 400) sized 80
  // by 80 and a picture 120 by 60, the frame grows from the point (190, 440) to an origin of (130,
  // 325).
  const platform::Rect target{button.origin.x + button.size.width / 2 - size.width / 2,
                              button.origin.y - 15 - size.height, size.width, size.height};
  platform::View::animate(kResultGrow, [view = resultView_, target] { view->setFrame(target); });
}

// Fades the picture and, once that ends, hides it and shrinks it to the button's centre. Until the
// completion runs it still counts as visible to showResult and to layout.
void YQCourseTestDialogViewController::putAwayResult() {
  std::weak_ptr<YQCourseTestDialogViewController> weak = self();
  platform::View::animate(
      kResultGrow, [view = resultView_] { view->setAlpha(0); },
      [weak](bool) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->view()->layoutIfNeeded();
        const auto button = screen->recordButton_->frame();
        screen->resultView_->setHidden(true);
        screen->resultView_->setFrame({button.origin.x + button.size.width / 2,
                                       button.origin.y + button.size.height / 2, 0, 0});
      });
}

void YQCourseTestDialogViewController::hideHints() {
  reminderLabel_->setHidden(true);
  answerLabel_->setHidden(true);
}

void YQCourseTestDialogViewController::nextOption() {
  if (optionIndex_ + 1 < lineCount()) {
    setOptionIndex(optionIndex_ + 1);
    loadOption();
    return;
  }
  // Without a current line no further report can pause the video, so it runs to its end.
  // optionIndex_ stays on the last line.
  currentOption_ = nullptr;
  playButton_->setHidden(true);
  if (player_) player_->play();
}

// ---- Buttons

void YQCourseTestDialogViewController::replay() {
  putAwayResult();
  double target = 0;
  if (optionIndex_ > 0 && optionIndex_ - 1 < lineCount()) {
    const auto& previous = model_->options[static_cast<std::size_t>(optionIndex_ - 1)];
    target = previous->trigger_second.value_or(0) - kTriggerMargin;
  }
  if (!player_) return;
  // A new arrival at the trigger: it records again.
  triggered_ = false;
  player_->willSeekToTime();
  std::weak_ptr<YQCourseTestDialogViewController> weak = self();
  player_->seekToTime(target, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->player_->endSeekToTime();
    screen->player_->play();
    screen->playButton_->setHidden(true);
  });
}

// Tries the line again without replaying the video; like replay, it keeps the miss count.
void YQCourseTestDialogViewController::record() {
  putAwayResult();
  beginRecording();
}

// ---- The player

void YQCourseTestDialogViewController::jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer& player,
                                                                       long state) {
  if (&player != player_.get()) return;
  if (state == DUDurodiAudioPlayer::kStateReady || state == DUDurodiAudioPlayer::kStatePlaying) {
    previewView_->setNeedsDisplay();
    durationLabel_->setAttributedText(
        timeText("/" + player.durationFormatString().value_or("00:00"), platform::Color::white()));
    dateSlider_->setMaximumValue(player.duration());
  } else if (state == DUDurodiAudioPlayer::kStateEnded) {
    dateSlider_->setValue(0);
    // ended_ makes sure the end is announced once. It stays unset while there is no delegate, so a
    // later end report can still announce it.
    if (ended_ || !delegate_.lock()) return;
    ended_ = true;
    // The delegate is looked up again after the delay, as it may have gone in the meantime; the
    // score is also worked out only then.
    after(kEndDelay, [this] {
      if (auto delegate = delegate_.lock())
        delegate->dialogViewControllerDidEndTest(*this, finalScore());
    });
  }
}

// With 3 lines and 1 counted wrong, 2 / 3 * 100 = 66.67 is cut to 66. The test for 0 lines avoids
// a division by zero.
std::int64_t YQCourseTestDialogViewController::finalScore() const {
  const auto count = static_cast<double>(lineCount());
  if (count == 0) return 0;
  return static_cast<std::int64_t>(
      std::trunc((count - static_cast<double>(finalWrongOptions_)) / count * 100));
}
