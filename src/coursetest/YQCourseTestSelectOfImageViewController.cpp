/*
 * Runs a practice in which the user taps spots in a picture, one option at a time. Each appearance
 * starts a countdown that leads to begin, then loadOption shows and plays the question. A tap that
 * passes the polygon test marks the option, and nextOption follows either at once or after the
 * answer sound has ended. One audio player serves questions and answers, so flags set before each
 * sound decide how its state reports are read. Delayed steps and callbacks hold the controller
 * weakly, and the delegate hears of each index and finally of the score.
 */
#include "coursetest/YQCourseTestSelectOfImageViewController.h"

#include <cmath>
#include <limits>

#include "coursetest/YQCourseTestSelectOfImageAnnotationView.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ShapeLayer.h"

namespace {
constexpr double kMargin = 12;
constexpr double kBelowPicture = 15;
constexpr double kGuideTime = 2.0;
constexpr double kPauseAfterAnswer = 1.0;
constexpr double kEndDelay = 1.5;

bool hasAddress(const std::optional<std::string>& url) { return !YQTool::isEmptyString(url); }
}  // namespace

YQCourseTestSelectOfImageViewController::~YQCourseTestSelectOfImageViewController() {
  // Cancels steps still waiting on the main queue. Their callbacks also check a weak pointer, so
  // none of them can reach a destroyed controller.
  for (const auto& step : steps_) step->invalidate();
}

std::shared_ptr<YQCourseTestSelectOfImageViewController>
YQCourseTestSelectOfImageViewController::self() {
  // shared_from_this needs a shared_ptr that already owns the controller, so this must not be
  // called from a constructor or the destructor.
  return std::static_pointer_cast<YQCourseTestSelectOfImageViewController>(shared_from_this());
}

// ---- Hit test

bool YQCourseTestSelectOfImageViewController::optionContainsPoint(
    YQCourseTestSelectOfImageOptionModel& option, platform::Point point) {
  double minX = std::numeric_limits<double>::max();
  double minY = std::numeric_limits<double>::max();
  // The smallest positive double, not the most negative one: a polygon wholly at negative
  // coordinates keeps this as its maxima.
  double maxX = std::numeric_limits<double>::min();
  double maxY = std::numeric_limits<double>::min();
  const auto& points = option.coordinate_path;
  for (const auto& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // markOption places the answer bubble from these bounds, so this test has to run on an option
  // before it is marked.
  option.minX = minX;
  option.maxX = maxX;
  option.minY = minY;
  option.maxY = maxY;
  // Without points there is no hit, and the stored bounds are just the starting extremes.
  if (points.empty()) return false;
  const double x = point.x;
  const double y = point.y;
  // A point outside the bounding box cannot be inside the polygon, so the edge loop is skipped.
  if (y > maxY || y < minY || x < minX || x > maxX) return false;
  bool inside = false;
  const std::size_t n = points.size();
  // Counts the edges that a ray from the point towards larger x crosses; an odd number means
  // inside. j trails i and starts at the last point, so the closing edge is tested too. For the
  // square (0,0), (10,0), (10,10), (0,10) and the point (4,5), the edge at x = 0 fails 4 < 0 and
  // the edge at x = 10 passes 4 < 10: one flip, so inside.
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto& pi = points[i];
    const auto& pj = points[j];
    // The first condition holds only when the two y values differ, so the division that follows it
    // never has a zero divisor.
    if ((pi.y > y) != (pj.y > y) && x < pi.x + (y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y)) {
      inside = !inside;
    }
  }
  return inside;
}

// ---- Life cycle

void YQCourseTestSelectOfImageViewController::setModel(
    std::shared_ptr<YQCourseTestSelectOfImageModel> model) {
  model_ = std::move(model);
  view()->setNeedsLayout();
  // coverView_ is made in viewDidLoad, which must have run by this point. Taps stay off while the
  // new picture loads.
  coverView_->setUserInteractionEnabled(false);
  std::weak_ptr<YQCourseTestSelectOfImageViewController> weak = self();
  platform::ImageLoader::shared().setImage(
      coverView_, model_ ? model_->image_url : std::nullopt, nullptr, nullptr,
      [weak](platform::ImagePtr, const std::optional<platform::Error>&,
             platform::ImageLoader::CacheType, const std::string&) {
        auto screen = weak.lock();
        if (!screen) return;
        // The error argument is not looked at, so taps are enabled whatever result the loader
        // reports.
        screen->coverView_->setUserInteractionEnabled(true);
        // The cover is pinned to the scroll view's edges, so the scrollable area follows from the
        // picture's own size, which has just changed.
        screen->coverView_->invalidateIntrinsicContentSize();
      });
}

void YQCourseTestSelectOfImageViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto root = view();
  std::weak_ptr<YQCourseTestSelectOfImageViewController> weak = self();

  scrollView_ = std::make_shared<platform::ScrollView>();
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setBackgroundColor(platform::Color::clear());
  scrollView_->setDelegate(self());
  coverView_ = std::make_shared<platform::ImageView>();
  coverView_->setName("course-test-select-image-cover");
  coverView_->setUserInteractionEnabled(false);
  coverView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer& tap) {
        auto screen = weak.lock();
        if (screen) screen->coverTapped(tap.locationInView(screen->coverView_.get()));
      }));
  coverMaskView_ = std::make_shared<platform::View>();
  coverMaskView_->setBackgroundColor(platform::Color::black());
  coverMaskView_->setAlpha(0.4);
  coverMaskView_->setClipsToBounds(true);
  coverMaskView_->setHidden(true);
  guideView_ =
      std::make_shared<platform::ImageView>(platform::Image::named("course-test-scroll-guide"));
  sentenceLabel_ = std::make_shared<platform::Label>();
  sentenceLabel_->setFont(platform::Font::system(17));
  sentenceLabel_->setTextColor(yq_titleColor());
  sentenceLabel_->setNumberOfLines(0);
  sentenceLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  speakerView_ =
      std::make_shared<platform::ImageView>(platform::Image::named("course-test-speaker3"));
  speakerView_->setAnimationImages({platform::Image::named("course-test-speaker3"),
                                    platform::Image::named("course-test-speaker2"),
                                    platform::Image::named("course-test-speaker1")});
  speakerView_->setAnimationDuration(0.5);
  speakerView_->setHidden(true);
  speakerView_->setUserInteractionEnabled(true);
  speakerView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        auto screen = weak.lock();
        if (!screen) return;
        // Blocks repeated taps while the question plays; audioStateChanged turns the speaker on
        // again in states 4 and 5.
        screen->speakerView_->setUserInteractionEnabled(false);
        screen->playQuestion();
      }));

  root->addSubview(scrollView_);
  scrollView_->addSubview(coverView_);
  // Added to the root and not to the scroll view, so the dimming layer stays in place while the
  // picture scrolls under it.
  root->addSubview(coverMaskView_);
  coverMaskView_->addSubview(guideView_);
  root->addSubview(sentenceLabel_);
  root->addSubview(speakerView_);

  auto bottom = bottomLayoutGuide();
  scrollView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(root);
    // Leaves a strip 100 high above the bottom guide for the sentence and the speaker.
    make.bottom().equalTo(bottom->topAnchor()).offset(-100);
  });
  coverView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(scrollView_); });
  coverMaskView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(scrollView_); });
  guideView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(coverMaskView_); });
  speakerView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(scrollView_->bottomAnchor()).offset(kBelowPicture);
    make.right().equalTo(root).offset(-kMargin);
    make.width().equalTo(speakerView_->heightAnchor());
  });
  sentenceLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(scrollView_->bottomAnchor()).offset(kBelowPicture);
    make.left().equalTo(root).offset(kMargin);
    make.right().equalTo(speakerView_->leftAnchor()).offset(-kMargin);
  });
}

void YQCourseTestSelectOfImageViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQCourseTestSelectOfImageViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  scrollView_->setContentOffset({0, 0});
  // Runs on every appearance, so coming back to the screen goes through the countdown and begin
  // again, starting from option 0.
  startCountDown();
}

void YQCourseTestSelectOfImageViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQCourseTestSelectOfImageViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  cancelSound();
}

void YQCourseTestSelectOfImageViewController::scrollViewDidScroll(platform::ScrollView& scroll) {
  const auto offset = scroll.contentOffset();
  // Pulls the picture back when it is dragged below its top edge. Only a negative y is corrected;
  // x keeps its value.
  if (offset.y < 0) scroll.setContentOffset({offset.x, 0}, true);
}

// ---- Countdown and beginning

void YQCourseTestSelectOfImageViewController::startCountDown() {
  std::weak_ptr<YQCourseTestSelectOfImageViewController> weak = self();
  countDown_->start(view(), "请根据声音提示，\n选择图片中正确的对象", [weak] {
    if (auto screen = weak.lock()) screen->begin();
  });
}

void YQCourseTestSelectOfImageViewController::begin() {
  // Reports index 0 to the delegate before the hint or the first question appears.
  setOptionIndex(0);
  finalWrongOptions_ = 0;
  auto& settings = platform::UserDefaults::standard();
  if (settings.boolForKey(kGuideShownKey)) {
    loadOption();
    return;
  }
  coverMaskView_->setHidden(false);
  std::weak_ptr<YQCourseTestSelectOfImageViewController> weak = self();
  // The flag is written only after the hint has stood for its full time. If the controller is
  // destroyed earlier, the step is cancelled and the hint appears again next time.
  steps_.push_back(platform::MainQueue::shared().after(kGuideTime, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->coverMaskView_->setHidden(true);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(kGuideShownKey, true);
    defaults.synchronize();
    screen->loadOption();
  }));
}

void YQCourseTestSelectOfImageViewController::setOptionIndex(std::int64_t index) {
  optionIndex_ = index;
  // Index changes go through here so that the delegate is told of each one, including the first.
  if (auto delegate = delegate_.lock()) delegate->selectOfImageViewController(*this, index);
}

// ---- Options

void YQCourseTestSelectOfImageViewController::loadOption() {
  // Cleared first, so that an index outside the list leaves no current option. Taps are then
  // ignored and playQuestion returns at once.
  currentOption_ = nullptr;
  // A move still pending from the previous option must not be triggered by a sound of this one.
  moveAfterSound_ = false;
  if (model_ && optionIndex_ >= 0 &&
      optionIndex_ < static_cast<std::int64_t>(model_->options.size())) {
    currentOption_ = model_->options[static_cast<std::size_t>(optionIndex_)];
  }
  sentenceLabel_->setText(currentOption_ ? currentOption_->question.value_or(std::string())
                                         : std::string());
  speakerView_->setHidden(!currentOption_ || !hasAddress(currentOption_->question_audio_url));
  playQuestion();
}

void YQCourseTestSelectOfImageViewController::playQuestion() {
  if (!currentOption_ || !hasAddress(currentOption_->question_audio_url)) return;
  // Set before the sound starts, because audioStateChanged uses it to tell question reports from
  // answer reports.
  isPlayQuestion_ = true;
  playSound(*currentOption_->question_audio_url);
}

void YQCourseTestSelectOfImageViewController::coverTapped(platform::Point point) {
  if (!currentOption_ || !optionContainsPoint(*currentOption_, point)) return;
  // Has to be read before markOption, which adds the option to paths_ and would make every hit
  // look like a repeat.
  const bool firstHit = !paths_.count(currentOption_.get());
  markOption(*currentOption_);
  std::optional<std::string> sound;
  // The option's own answer sound comes first, then the model's general one. If neither has an
  // address, the first hit moves on without waiting.
  if (hasAddress(currentOption_->answer_audio_url)) {
    sound = currentOption_->answer_audio_url;
  } else if (model_ && hasAddress(model_->right_audio_url)) {
    sound = model_->right_audio_url;
  }
  if (sound) {
    isReminderAudio_ = true;
    // Without this the answer's state reports would be taken for the question's, and the practice
    // would not move on.
    isPlayQuestion_ = false;
    // Only the first hit leads on; a later one just hears the answer again.
    if (firstHit) moveAfterSound_ = true;
    playSound(*sound);
  } else if (firstHit) {
    nextOption();
  }
}

void YQCourseTestSelectOfImageViewController::markOption(
    YQCourseTestSelectOfImageOptionModel& option) {
  // paths_ doubles as the record of found options, so a repeated hit adds no second outline or
  // bubble. Its keys are addresses, which means the option objects must stay alive and in place as
  // long as the entries are used.
  if (paths_.count(&option)) return;
  platform::BezierPath path;
  const auto& points = option.coordinate_path;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const platform::Point p{points[i].x, points[i].y};
    if (i == 0) {
      path.moveTo(p);
    } else {
      path.lineTo(p);
    }
  }
  path.close();
  auto outline = std::make_shared<platform::ShapeLayer>();
  outline->setPath(path);
  outline->setStrokeColor(platform::Color::white());
  outline->setLineWidth(2);
  // Leaves the shape without a fill, so only the white line is drawn over the picture.
  outline->setFillColor(std::nullopt);
  coverView_->layer().addSublayer(outline);
  paths_.emplace(&option, std::move(path));

  // The outline is already drawn and recorded here; an option without an answer text just gets no
  // bubble.
  if (YQTool::isEmptyString(option.answer)) return;
  auto bubble = std::make_shared<YQCourseTestSelectOfImageAnnotationView>();
  coverView_->addSubview(bubble);
  const double minX = option.minX.value_or(0);
  const double maxX = option.maxX.value_or(0);
  const double minY = option.minY.value_or(0);
  bubble->makeConstraints([&](platform::ConstraintMaker& make) {
    // Puts the bubble's bottom edge 3 above the outline's smallest y: a minY of 80 places it at 77
    // in the picture's coordinates.
    make.bottom().equalTo(coverView_->topAnchor()).offset(minY - 3);
    make.left().equalTo(coverView_->leftAnchor()).offset(minX + (maxX - minX) * 0.5);
  });
  // Comes after the bubble has been added and constrained, since setting the text lays out the
  // superview at once.
  bubble->setAnnotation(option.answer);
}

void YQCourseTestSelectOfImageViewController::nextOption() {
  const auto count = model_ ? static_cast<std::int64_t>(model_->options.size()) : 0;
  // With 3 options, indexes 0 and 1 lead on to the next one, while index 2 falls through to the
  // end of the test.
  if (optionIndex_ + 1 < count) {
    setOptionIndex(optionIndex_ + 1);
    loadOption();
    return;
  }
  if (!delegate_.lock()) return;
  std::weak_ptr<YQCourseTestSelectOfImageViewController> weak = self();
  steps_.push_back(platform::MainQueue::shared().after(kEndDelay, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    // The delegate is held weakly and may have gone during the delay, so it is locked again before
    // the score is reported.
    if (auto delegate = screen->delegate_.lock()) {
      delegate->selectOfImageViewControllerDidEndTest(*screen, screen->finalScore());
    }
  }));
}

std::int64_t YQCourseTestSelectOfImageViewController::finalScore() const {
  const auto count = model_ ? static_cast<double>(model_->options.size()) : 0.0;
  // A missing model or an empty option list counts as full marks, which also keeps the division
  // below from dividing by zero.
  if (count == 0) return 100;
  return static_cast<std::int64_t>(
      std::trunc((count - static_cast<double>(finalWrongOptions_)) / count * 100));
}

const platform::BezierPath* YQCourseTestSelectOfImageViewController::pathForOption(
    const YQCourseTestSelectOfImageOptionModel& option) const {
  auto it = paths_.find(&option);
  // The pointer refers into the map. It stays valid when other options are added, because std::map
  // does not move its entries.
  return it == paths_.end() ? nullptr : &it->second;
}

// ---- Sounds

const std::shared_ptr<DUDurodiAudioPlayer>& YQCourseTestSelectOfImageViewController::audioPlayer() {
  if (!audioPlayer_) {
    audioPlayer_ =
        DUDurodiAudioPlayer::initWithDelegate(std::weak_ptr<DUDurodiAudioPlayerDelegate>(self()));
  }
  return audioPlayer_;
}

void YQCourseTestSelectOfImageViewController::playSound(const std::string& url) {
  auto player = audioPlayer();
  player->setAutoPlay(true);
  player->replacePlayerItemURL(url);
}

void YQCourseTestSelectOfImageViewController::cancelSound() {
  // Tests the member directly, since audioPlayer() would create a player just to cancel it.
  if (audioPlayer_) audioPlayer_->cancelPlay();
}

void YQCourseTestSelectOfImageViewController::jarvisAudioPlayerDidStateChange(
    DUDurodiAudioPlayer& player, long state) {
  // Reports from a player other than the one held here are dropped.
  if (&player == audioPlayer_.get()) audioStateChanged(state);
}

void YQCourseTestSelectOfImageViewController::audioStateChanged(std::int64_t state) {
  // While a question plays, its states only drive the speaker icon and its tap handling. The
  // return keeps the end of a question from moving the practice on.
  if (isPlayQuestion_) {
    if (state == 2 || state == 3) {
      speakerView_->startAnimating();
    } else if (state == 4 || state == 5) {
      speakerView_->stopAnimating();
      speakerView_->setUserInteractionEnabled(true);
    }
    return;
  }
  if (isReminderAudio_ && (state == 5 || state == 6) && moveAfterSound_) {
    // Cleared before scheduling, so that a state 5 followed by a state 6 still leads to a single
    // nextOption.
    moveAfterSound_ = false;
    std::weak_ptr<YQCourseTestSelectOfImageViewController> weak = self();
    steps_.push_back(platform::MainQueue::shared().after(kPauseAfterAnswer, [weak] {
      if (auto screen = weak.lock()) screen->nextOption();
    }));
  }
}
