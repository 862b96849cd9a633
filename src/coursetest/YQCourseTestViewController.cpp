/*
 * Runs a list of practices one after another inside a single content area, with a progress bar
 * below, and ends with a card showing the mean score. startTest builds the screen that fits the
 * practice type, and that screen reports back through its delegate interface. Progress reports
 * update the bar; an end report stores and sends the score, then starts the next practice or shows
 * the card. testViewController_ names the one screen whose reports count, and currentEnded_ lets
 * its end count once.
 */
#include "coursetest/YQCourseTestViewController.h"

#include <cmath>

#include "coursetest/YQCourseTestCompleteView.h"
#include "foundation/YQAccessAlert.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "records/YQBabyModel.h"
#include "service/YQClassroomApi.h"

namespace {
// Seconds for a slide. The leaving and the arriving screen share it, so they move together as one
// strip.
constexpr double kSlide = 0.3;

std::string progressText(std::int64_t value, std::int64_t maxValue) {
  return std::to_string(value) + "/" + std::to_string(maxValue);
}

// The practice type as a whole number; anything else (none, a fraction, out of range) is 0,
// which no practice screen answers.
std::int64_t typeNumber(const records::Number& type) {
  // The checks run before the cast because casting NaN or a value beyond the integer's range is
  // undefined; 1e15 lies well inside 64 bits. So 4.0 gives 4, while 2.5 gives 0.
  if (!type || !std::isfinite(*type) || std::trunc(*type) != *type || std::fabs(*type) > 1e15) {
    return 0;
  }
  return static_cast<std::int64_t>(*type);
}

// Closing is the presenter's business: the navigation screen that holds the runner goes.
void dismissRunner(const std::shared_ptr<YQCourseTestViewController>& runner) {
  if (auto navigation = runner->navigationController()) {
    navigation->dismiss(true);
  } else {
    runner->dismiss(true);
  }
}
}  // namespace

// The views are made here and not in viewDidLoad, but they are placed and constrained only once
// the view loads.
YQCourseTestViewController::YQCourseTestViewController(Tests tests)
    : tests_(std::move(tests)),
      contentView_(std::make_shared<platform::View>()),
      progressView_(std::make_shared<YQCourseTestProgressView>()),
      progressLabel_(std::make_shared<platform::Label>()),
      classroomApi_(std::make_unique<YQClassroomApi>()) {}

YQCourseTestViewController::~YQCourseTestViewController() {
  // The foreground observer is registered under this pointer, so it has to be removed before the
  // pointer goes stale.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Requires that a shared_ptr already owns the runner, which rules out calls from the constructor
// and the destructor.
std::shared_ptr<YQCourseTestViewController> YQCourseTestViewController::self() {
  return std::static_pointer_cast<YQCourseTestViewController>(shared_from_this());
}

// ---- Life cycle

void YQCourseTestViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::white());
  // The bar button and the notification observer keep their callbacks, so both capture this weak
  // reference and don't prolong the runner's life.
  std::weak_ptr<YQCourseTestViewController> weak = self();

  backItem_ = platform::BarButtonItem::withImage(platform::Image::named("navigation-bar-close-2"),
                                                 platform::BarButtonItemStyle::Plain,
                                                 [weak](platform::BarButtonItem&) {
                                                   if (auto runner = weak.lock())
                                                     runner->closeTapped();
                                                 });
  navigationItem()->setLeftBarButtonItem(backItem_);
  setTitle(std::string());

  progressLabel_->setFont(platform::Font::system(13));
  progressLabel_->setTextColor(yq_titleColor());
  progressLabel_->setTextAlignment(platform::TextAlignment::Center);
  contentView_->setClipsToBounds(true);
  view()->addSubview(contentView_);
  view()->addSubview(progressView_);
  view()->addSubview(progressLabel_);
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  // The vertical chain is fixed from the bottom up: the label stands on the bottom guide, the bar
  // above the label, and the content area takes the height that is left.
  contentView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.left().right().equalTo(view());
    make.bottom().equalTo(progressView_->topAnchor()).offset(-10);
  });
  progressView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(view()).offset(12);
    make.right().equalTo(view()).offset(-12);
    make.height().equalTo(8);
  });
  progressLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(progressView_->bottomAnchor()).offset(10);
    make.left().right().equalTo(view());
    make.bottom().equalTo(bottom->topAnchor()).offset(-15);
  });

  // Microphone permission can be changed in the system settings while the app is in the
  // background, so it is checked again on return.
  platform::NotificationCenter::defaultCenter().addObserver(kWillEnterForegroundNotification, this,
                                                            [weak](const platform::Notification&) {
                                                              if (auto runner = weak.lock())
                                                                runner->checkMicrophone();
                                                            });
  // Comes last because showing a practice lays out the view and reads the size of the content
  // area, which needs the subviews and constraints above.
  startFirstTest();
}

void YQCourseTestViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  checkMicrophone();
}

void YQCourseTestViewController::viewWillLayoutSubviews() {
  platform::ViewController::viewWillLayoutSubviews();
  progressView_->setNeedsLayout();
}

void YQCourseTestViewController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  // The shown practice covers the content area whatever its size becomes.
  if (testViewController_) testViewController_->view()->setFrame(contentView_->bounds());
}

// ---- The practices

void YQCourseTestViewController::setTests(Tests tests) {
  // Before the view has loaded, the list is just kept and viewDidLoad starts it. Afterwards a new
  // list restarts the run from its first practice.
  tests_ = std::move(tests);
  if (isViewLoaded()) startFirstTest();
}

// Index 0 also tells showTestViewController to place the screen without a slide. A missing or
// empty list leaves everything as it was.
void YQCourseTestViewController::startFirstTest() {
  if (!tests_ || tests_->empty()) return;
  currentIndex_ = 0;
  startTest();
}

// Sends off the previous screen, then builds, fills and shows the one for currentIndex_. The index
// must be valid: startFirstTest rules out an empty list, and endTest moves on only while another
// entry follows.
void YQCourseTestViewController::startTest() {
  const auto& test = tests_->at(static_cast<std::size_t>(currentIndex_));
  testType_ = test ? typeNumber(test->practice_type) : 0;
  setTitle(test && test->practice_name ? *test->practice_name : std::string());
  currentEnded_ = false;
  // The member is emptied before the old screen slides out. Its late reports are then ignored, and
  // the layout pass in showTestViewController doesn't pull it back to the full content area.
  if (testViewController_) hideTestViewController(std::exchange(testViewController_, nullptr));
  // A null entry has no screen to show, so the content area stays empty once the previous practice
  // has left.
  if (!test) return;

  std::weak_ptr<YQCourseTestViewController> weak = self();
  platform::ViewControllerPtr screen;
  std::size_t count = 0;
  switch (testType_) {
    case 1: {
      auto dialog = std::make_shared<YQCourseTestDialogViewController>();
      dialog->setDelegate(std::weak_ptr<YQCourseTestDialogViewControllerDelegate>(weak));
      dialog->setModel(test->dialog);
      count = test->dialog ? test->dialog->options.size() : 0;
      screen = dialog;
      break;
    }
    case 2: {
      auto followRead = std::make_shared<YQCourseTestFollowReadViewController>();
      followRead->setDelegate(std::weak_ptr<YQCourseTestFollowReadViewControllerDelegate>(weak));
      followRead->setModel(test->followRead);
      count = test->followRead ? test->followRead->options.size() : 0;
      screen = followRead;
      break;
    }
    case 3: {
      auto selectOfImage = std::make_shared<YQCourseTestSelectOfImageViewController>();
      selectOfImage->setDelegate(
          std::weak_ptr<YQCourseTestSelectOfImageViewControllerDelegate>(weak));
      selectOfImage->setModel(test->selectOfImage);
      count = test->selectOfImage ? test->selectOfImage->options.size() : 0;
      screen = selectOfImage;
      break;
    }
    case 4: {
      auto selectOfImages = std::make_shared<YQCourseTestSelectOfImagesViewController>();
      // The delegate is set before the questions, and setting them already reports index 0.
      // updateProgress drops that report because testViewController_ is still null; the progress
      // is written directly below.
      selectOfImages->setDelegate(
          std::weak_ptr<YQCourseTestSelectOfImagesViewControllerDelegate>(weak));
      selectOfImages->setSelectOfImages(test->selectOfImages);
      count = test->selectOfImages.size();
      screen = selectOfImages;
      break;
    }
    default:
      // An unknown practice halts the run here; only closing is left.
      return;
  }
  showTestViewController(screen);
  // From here on the new screen's reports are accepted.
  testViewController_ = screen;
  // The maximum is set before the label text is made, since the text reads it back from the bar.
  progressView_->setMaxValue(static_cast<std::int64_t>(count));
  progressView_->setValue(1);
  progressLabel_->setText(progressText(1, progressView_->maxValue()));
}

// Adds the screen as a child, places its view and then confirms the move; the child has to be
// added before didMoveToParent is called.
void YQCourseTestViewController::showTestViewController(const platform::ViewControllerPtr& screen) {
  addChild(screen);
  // The first practice starts from viewDidLoad, before any layout pass, so the content area's
  // bounds would not be settled without this.
  view()->layoutIfNeeded();
  const auto bounds = contentView_->bounds();
  auto screenView = screen->view();
  if (currentIndex_ == 0) {
    screenView->setFrame(bounds);
    contentView_->addSubview(screenView);
  } else {
    // Starts one content width to the right. On an area 375 wide the view moves from x = 375 to 0
    // while the old one moves from 0 to -375.
    auto start = bounds;
    start.origin.x += bounds.size.width;
    screenView->setFrame(start);
    contentView_->addSubview(screenView);
    platform::View::animate(kSlide, [screenView, bounds] { screenView->setFrame(bounds); });
  }
  screen->didMoveToParent(shared_from_this());
}

void YQCourseTestViewController::hideTestViewController(const platform::ViewControllerPtr& screen) {
  auto screenView = screen->view();
  auto frame = screenView->frame();
  frame.origin.x -= contentView_->bounds().size.width;
  // The completion holds the screen and its view, so both last until the slide is over and are
  // taken out only then.
  platform::View::animate(
      kSlide, [screenView, frame] { screenView->setFrame(frame); },
      [screen, screenView](bool) {
        screen->removeFromParent();
        screenView->removeFromSuperview();
      });
}

// Practices count their items from 0 and the bar from 1, so index 2 of five items shows as 3/5.
void YQCourseTestViewController::updateProgress(const platform::ViewController& sender,
                                                std::int64_t index) {
  if (&sender != testViewController_.get()) return;
  progressView_->setValue(index + 1);
  progressLabel_->setText(progressText(index + 1, progressView_->maxValue()));
}

// Stores the score in the model, sends it, and moves on. The sender check also guarantees that the
// current entry is not null, because a null entry leaves no screen to report.
void YQCourseTestViewController::endTest(const platform::ViewController& sender,
                                         std::int64_t score) {
  // Only the practice shown now ends, and only once.
  if (&sender != testViewController_.get() || currentEnded_) return;
  // Set before anything else happens. startTest clears it for the next practice; after the last
  // one it stays set, so a repeated end report can't show a second card.
  currentEnded_ = true;
  const auto& test = tests_->at(static_cast<std::size_t>(currentIndex_));
  test->score = static_cast<double>(score);
  reportScore(test);
  if (currentIndex_ + 1 < static_cast<std::int64_t>(tests_->size())) {
    ++currentIndex_;
    startTest();
  } else {
    showComplete();
  }
}

// Sends the score without waiting for the answer: the run goes on at once, and the callback does
// nothing but log a success in debug mode. Runs opened with fromShare_ set send nothing, though
// their scores still enter the mean.
void YQCourseTestViewController::reportScore(const std::shared_ptr<YQCourseTestModel>& test) {
  if (fromShare_) return;
  auto baby = YQGlobalConfig::getCurrentBaby();
  classroomApi_->updateTestScore(test->score ? static_cast<std::int64_t>(*test->score) : 0,
                                 relateCourseId_, relateSectionId_, test->practice_id,
                                 baby ? baby->baby_id : std::nullopt, [](bool success) {
                                   if (success && YQGlobalConfig::isEnableDebug()) {
                                     platform::Log::info("update test score success");
                                   }
                                 });
}

// Null entries and practices without a score add nothing but still count in the division. Scores
// of 80 and 65 with a third one missing give 145 / 3 = 48, the fraction being dropped.
std::int64_t YQCourseTestViewController::meanScore() const {
  if (!tests_ || tests_->empty()) return 0;
  std::uint64_t sum = 0;
  for (const auto& test : *tests_) {
    // The test for values above zero also keeps negative numbers and NaN out of the unsigned cast,
    // where they would be undefined.
    if (test && test->score && *test->score > 0) sum += static_cast<std::uint64_t>(*test->score);
  }
  return static_cast<std::int64_t>(sum / tests_->size());
}

// The card's button doesn't close the runner itself; it tells the delegate, which decides what
// follows. If the runner or the delegate is gone by then, the button's action does nothing.
void YQCourseTestViewController::showComplete() {
  auto card = YQCourseTestCompleteView::make();
  card->setScore(meanScore());
  std::weak_ptr<YQCourseTestViewController> weak = self();
  card->setButtonAction([weak] {
    auto runner = weak.lock();
    if (!runner) return;
    if (auto delegate = runner->delegate_.lock()) {
      delegate->courseTestViewControllerDidEndTest(*runner);
    }
  });
  card->show();
}

// Asks before leaving. The first action has no handler, so choosing it leaves the practice as it
// is; the second dismisses the runner.
void YQCourseTestViewController::closeTapped() {
  auto alert = platform::AlertController::make("提示", "\n确定退出当前练习？\n");
  alert->addAction(platform::AlertAction::make("不退出", platform::AlertActionStyle::Default));
  std::weak_ptr<YQCourseTestViewController> weak = self();
  alert->addAction(platform::AlertAction::make("退出", platform::AlertActionStyle::Cancel,
                                               [weak](platform::AlertAction&) {
                                                 if (auto runner = weak.lock())
                                                   dismissRunner(runner);
                                               }));
  present(alert, true);
}

// Runs on each appearance and each return to the foreground, whatever the practice type. Only a
// refusal raises the alert; a permission not yet asked for passes.
void YQCourseTestViewController::checkMicrophone() {
  if (platform::Permissions::shared().microphone() != platform::AuthorizationStatus::Denied) {
    return;
  }
  std::weak_ptr<YQCourseTestViewController> weak = self();
  present(YQAccessAlert::make("请到“设置-隐私-麦克风”选项中，允许书芽屋访问你的麦克风。",
                              [weak] {
                                if (auto runner = weak.lock()) dismissRunner(runner);
                              }),
          true);
}

// ---- Reports of the practice screens

void YQCourseTestViewController::followReadView(YQCourseTestFollowReadViewController& controller,
                                                std::int64_t index) {
  // The four practice interfaces meet in updateProgress and endTest. Each controller is passed as
  // its base class, which lets those methods compare it with testViewController_.
  updateProgress(controller, index);
}
void YQCourseTestViewController::followReadViewDidEndTest(
    YQCourseTestFollowReadViewController& controller, std::int64_t score) {
  endTest(controller, score);
}
void YQCourseTestViewController::selectOfImagesViewController(
    YQCourseTestSelectOfImagesViewController& controller, std::int64_t index) {
  updateProgress(controller, index);
}
// Arrives from a timer some time after the last question, so the runner may have moved on to other
// tests by then; endTest compares the sender for that reason.
void YQCourseTestViewController::selectOfImagesViewControllerDidEndTest(
    YQCourseTestSelectOfImagesViewController& controller, std::int64_t score) {
  endTest(controller, score);
}
void YQCourseTestViewController::dialogViewController(YQCourseTestDialogViewController& controller,
                                                      std::int64_t index) {
  updateProgress(controller, index);
}
void YQCourseTestViewController::dialogViewControllerDidEndTest(
    YQCourseTestDialogViewController& controller, std::int64_t score) {
  endTest(controller, score);
}
void YQCourseTestViewController::selectOfImageViewController(
    YQCourseTestSelectOfImageViewController& controller, std::int64_t index) {
  updateProgress(controller, index);
}
// The score is passed on unchanged, as in the other three end reports, and endTest writes it into
// the practice's model.
void YQCourseTestViewController::selectOfImageViewControllerDidEndTest(
    YQCourseTestSelectOfImageViewController& controller, std::int64_t score) {
  endTest(controller, score);
}
