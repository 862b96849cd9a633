/*
 * Runs a home screen that reads the current child, asks the service for that child's courses and
 * spreads the answer over a table, the table's header and a carousel. loadBabyCourse is the hub:
 * first display, pull to refresh, a changed child and reported progress all end there. A load
 * counter and a paging object decide which late answers still count. Making a child current takes
 * a longer way: the service confirms, the stored list is rewritten, a notification marks the home
 * stale, and viewWillAppear loads again. With no child at all, an overlay slides in over a sample
 * course.
 */
#include "classroom/YQClassroomMainViewController.h"

#include <limits>

#include "account/YQBabyEditViewController.h"
#include "classroom/YQBookListViewController.h"
#include "classroom/YQClassroomCourseCoverFlowView.h"
#include "classroom/YQClassroomMainChannelsCell.h"
#include "classroom/YQClassroomSelectBabyViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "coursemapviews/YQBabyQuestionView.h"
#include "coursemapviews/YQBabyQuestionnaire.h"
#include "coursemapviews/YQClassroomAddBabyOverlayView.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQBabyModel.h"
#include "records/YQCourseModel.h"
#include "records/YQOfferCourseModel.h"
#include "service/YQBabyApi.h"
#include "service/YQClassroomApi.h"

using platform::Color;
using platform::Font;

namespace {
// For double, min() is the smallest positive normal value, about 2.2e-308, and not a negative
// number. The table therefore gets a height above zero that takes no visible space.
constexpr double kSmallestHeight = std::numeric_limits<double>::min();

double screenWidth() { return platform::Display::main().size().width; }

// A count as an integer: a number, or a text that reads as one; anything else is 0.
long long integerOf(const nlohmann::json& value) {
  // The cast cuts the fraction towards zero, so 3.9 becomes 3.
  if (value.is_number()) return static_cast<long long>(value.get<double>());
  if (value.is_string()) {
    try {
      // stod reads a leading number and ignores what follows, so "12 of 20" gives 12 and "3.7"
      // gives 3. A text with no number at its start, or one out of range, throws and ends as 0.
      return static_cast<long long>(std::stod(value.get<std::string>()));
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

// The same reading for a model's count, where a missing value is 0. Both overloads must agree on
// this, because progressUpdateSuccess compares a result of one with a result of the other.
long long integerOf(const records::Number& value) {
  return value ? static_cast<long long>(*value) : 0;
}

// The process keeps one children service for making a child current: the answer must still be
// stored and announced when the home has gone in the meantime.
YQBabyApi& currentBabyApi() {
  // The object is allocated once and not deleted, so an answer that arrives late, even during
  // shutdown, still finds its service. A member of the screen would go away with the screen.
  static YQBabyApi* api = new YQBabyApi();
  return *api;
}
}  // namespace

// Constructor and destructor are defined here because destroying the unique_ptr to YQClassroomApi
// needs the complete type, which the header only forward-declares.
YQClassroomMainViewController::YQClassroomMainViewController() = default;

YQClassroomMainViewController::~YQClassroomMainViewController() {
  // The observers added in viewDidLoad capture a plain this, so they have to be gone before the
  // object is; a later notification would otherwise call into freed memory.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Works only once a shared_ptr owns the controller; shared_from_this throws in the constructor.
// That is why views and handlers are built on first use and not at construction. Handlers stored
// in owned views take this weak pointer, since a strong one would form a cycle that keeps the
// screen alive.
std::weak_ptr<YQClassroomMainViewController> YQClassroomMainViewController::weakSelf() {
  return std::static_pointer_cast<YQClassroomMainViewController>(shared_from_this());
}

// This service belongs to the screen and is created at the first request, unlike the process-wide
// one used for making a child current.
YQClassroomApi& YQClassroomMainViewController::classroomApi() {
  if (!classroomApi_) classroomApi_ = std::make_unique<YQClassroomApi>();
  return *classroomApi_;
}

// The step is at 414 inclusive: a width of 414 gives 131, while 413 and 375 give 96.
double YQClassroomMainViewController::rowHeight(double screenWidth) {
  return screenWidth >= 414 ? 131 : 96;
}

// This step is at 375, not at 414 as for the rows. A screen 375 wide therefore combines the tall
// header of 101 with the low row of 96.
double YQClassroomMainViewController::sectionHeaderHeight(double screenWidth) {
  return screenWidth >= 375 ? 101 : 76;
}

// ---- Views

const std::shared_ptr<platform::TableView>& YQClassroomMainViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    // The table calls back into this object for rows, heights and headers, so the controller must
    // already be owned by a shared_ptr when the table is first asked for.
    auto self = std::static_pointer_cast<YQClassroomMainViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView_->setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
  }
  return tableView_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomMainViewController::backgroundView() {
  if (!backgroundView_) {
    backgroundView_ = std::make_shared<platform::ImageView>(
        platform::Image::named("classroom-default-background-image"));
    auto blur = std::make_shared<platform::BlurView>(platform::BlurStyle::Light);
    auto dim = std::make_shared<platform::View>();
    dim->setBackgroundColor(Color::black().withAlpha(0.4));
    // The order sets the stacking: the dimming layer is added last and lies over the blur. Both
    // are children of the image view, so updateViews can swap the picture underneath without
    // touching them.
    for (const auto& layer : std::initializer_list<platform::ViewPtr>{blur, dim}) {
      backgroundView_->addSubview(layer);
      layer->makeConstraints(
          [&](platform::ConstraintMaker& make) { make.edges().equalTo(backgroundView_); });
    }
    // Lowering the z position by 10 keeps the picture behind the table's other content, whatever
    // order the subviews are added in.
    backgroundView_->layer().setZPosition(backgroundView_->layer().zPosition() - 10);
  }
  return backgroundView_;
}

// It has no frame yet; showAddBabyView sizes it to the whole display and puts the overlay inside
// it, so removing the mask takes both off the screen.
const std::shared_ptr<platform::View>& YQClassroomMainViewController::maskView() {
  if (!maskView_) {
    maskView_ = std::make_shared<platform::View>();
    maskView_->setBackgroundColor(Color::black().withAlpha(0.6));
  }
  return maskView_;
}

const std::shared_ptr<platform::Button>& YQClassroomMainViewController::babyAvatar() {
  if (!babyAvatar_) {
    babyAvatar_ = platform::Button::make(platform::ButtonType::Custom);
    // Half of the 36 point side set in tableHeaderView, which makes the picture a circle. Change
    // both together. The border gets its width later, in updateViews.
    babyAvatar_->layer().setCornerRadius(18);
    babyAvatar_->layer().setBorderColor(Color::white());
    babyAvatar_->setClipsToBounds(true);
    babyAvatar_->setName("classroom-baby-avatar");
    auto weak = weakSelf();
    babyAvatar_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->changeBabyAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return babyAvatar_;
}

const std::shared_ptr<platform::Label>& YQClassroomMainViewController::babyName() {
  if (!babyName_) {
    babyName_ = std::make_shared<platform::Label>();
    babyName_->setFont(Font::system(14));
    babyName_->setTextColor(Color::white());
  }
  return babyName_;
}

const std::shared_ptr<platform::Label>& YQClassroomMainViewController::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>("最新课程");
    titleLabel_->setFont(Font::boldSystem(22));
    titleLabel_->setTextColor(Color::white());
  }
  return titleLabel_;
}

const std::shared_ptr<platform::Button>& YQClassroomMainViewController::writeButton() {
  if (!writeButton_) {
    writeButton_ = platform::Button::make(platform::ButtonType::Custom);
    writeButton_->setImage(platform::Image::named("navigation-write-white"));
    writeButton_->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Right);
    auto weak = weakSelf();
    writeButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->writeRecordAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return writeButton_;
}

const std::shared_ptr<YQClassroomCourseCoverFlowView>& YQClassroomMainViewController::courseView() {
  if (!courseView_) {
    // tableHeaderView uses the same calculation for the height constraint and for its own frame,
    // so the three agree as long as they share it.
    const double height = YQClassroomCourseCoverFlowView::calculateHeight();
    courseView_ = YQClassroomCourseCoverFlowView::make({0, 0, screenWidth(), height});
    courseView_->delegate =
        std::static_pointer_cast<YQClassroomMainViewController>(shared_from_this());
  }
  return courseView_;
}

const std::shared_ptr<platform::View>& YQClassroomMainViewController::tableHeaderView() {
  if (!tableHeaderView_) {
    const double carousel = YQClassroomCourseCoverFlowView::calculateHeight();
    // The 80 points above the carousel are 19 over the title, 36 below it, and 25 left for the
    // title line itself. A change to one of these offsets needs the same change here.
    auto header =
        std::make_shared<platform::View>(platform::Rect{0, 0, screenWidth(), carousel + 80});
    header->setBackgroundColor(Color::clear());
    // All five views join the header before the constraints are made, because the constraints
    // refer to sibling views and need a common ancestor.
    for (const auto& view : std::initializer_list<platform::ViewPtr>{
             babyAvatar(), babyName(), titleLabel(), writeButton(), courseView()}) {
      header->addSubview(view);
    }
    titleLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(header).offset(19);
      make.centerX().equalTo(header);
      // Together with the centring this keeps the title 15 points clear of the child's name.
      make.left().equalTo(babyName()->rightAnchor()).offset(15);
    });
    babyAvatar()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(header).offset(10);
      make.width().height().equalTo(36);
      make.bottom().equalTo(titleLabel()->bottomAnchor()).offset(3);
    });
    babyName()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(babyAvatar()->rightAnchor()).offset(5);
      // The avatar ends 3 points below the title and the name ends 3 points above the avatar's
      // bottom, so name and title end on the same line.
      make.bottom().equalTo(babyAvatar()->bottomAnchor()).offset(-3);
    });
    writeButton()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.right().equalTo(header).offset(-15);
      make.width().equalTo(34);
      make.bottom().equalTo(titleLabel()->bottomAnchor());
    });
    courseView()->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(titleLabel()->bottomAnchor()).offset(36);
      make.left().right().equalTo(header);
      make.height().equalTo(carousel);
    });
    // Stored only after the layout is complete; the constraint blocks above work on the local
    // header.
    tableHeaderView_ = header;
  }
  return tableHeaderView_;
}

const std::shared_ptr<YQClassroomAddBabyOverlayView>& YQClassroomMainViewController::addBabyView() {
  if (!addBabyView_) {
    addBabyView_ = std::make_shared<YQClassroomAddBabyOverlayView>();
    auto weak = weakSelf();
    // The edit screen gets a null model, as there is no child to edit here. Going through push
    // also hides the tab bar on that screen.
    addBabyView_->buttonAction = [weak] {
      if (auto self = weak.lock()) self->push(std::make_shared<YQBabyEditViewController>(nullptr));
    };
  }
  return addBabyView_;
}

// Asking for this view creates the questionnaire too if there is none yet; the questionnaire owns
// the view.
const std::shared_ptr<YQBabyQuestionView>& YQClassroomMainViewController::questionView() {
  return questionnaire()->questionView();
}

const std::shared_ptr<YQBabyQuestionnaire>& YQClassroomMainViewController::questionnaire() {
  if (!questionnaire_) {
    auto weak = weakSelf();
    YQBabyQuestionnaire::Owner owner;
    owner.screen = weak;
    // The id is looked up at the moment of the call, not when the questionnaire is built. One
    // questionnaire can thus serve the screen across changes of child, and reports no id when
    // there is none.
    owner.chosenBabyId = [weak]() -> std::optional<std::string> {
      auto self = weak.lock();
      return self && self->babyModel_ ? self->babyModel_->baby_id : std::nullopt;
    };
    // A confirmed stage may bring courses the child did not have before, so the courses are asked
    // for again.
    owner.stageConfirmed = [weak] {
      if (auto self = weak.lock()) self->loadBabyCourse();
    };
    owner.missingStageName = "";
    questionnaire_ = YQBabyQuestionnaire::make(std::move(owner));
  }
  return questionnaire_;
}

const std::shared_ptr<platform::RefreshControl>& YQClassroomMainViewController::refreshControl() {
  if (!refreshControl_) {
    refreshControl_ = std::make_shared<platform::RefreshControl>();
    refreshControl_->setTintColor(Color::white());
    auto weak = weakSelf();
    refreshControl_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->refreshAction();
        },
        platform::ControlEventValueChanged);
  }
  return refreshControl_;
}

// ---- Life cycle

void YQClassroomMainViewController::viewDidLoad() {
  auto root = view();
  root->addSubview(tableView());
  tableView()->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  tableView()->setBackgroundView(backgroundView());
  tableView()->registerCellClass<YQClassroomMainChannelsCell>(
      YQClassroomMainChannelsCell::reuseIdentifier());
  tableView()->setTableFooterView(std::make_shared<platform::View>());
  tableView()->setTableHeaderView(tableHeaderView());
  tableView()->addSubview(refreshControl());

  // The second notification carries the progress in its userInfo. The first carries nothing that
  // is used here; the child is read anew at the next load.
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(kBabyDefaultChangeNotification, this,
                     [this](const platform::Notification&) { defaultBabyChange(); });
  center.addObserver(kProgressNotification, this, [this](const platform::Notification& note) {
    progressUpdateSuccess(note.userInfo);
  });
  // This load covers the first appearance. The flag is cleared afterwards so that viewWillAeppar
  // does not start a second one.
  loadBabyCourse();
  shouldReloadCourse_ = false;
}

void YQClassroomMainViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  // The flag lets the home load again only after something changed; coming back from a pushed
  // screen otherwise keeps the courses as they are.
  if (shouldReloadCourse_) {
    loadBabyCourse();
    shouldReloadCourse_ = false;
  }
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQClassroomMainViewController::viewWillDisappear(bool animated) {
  // The status bar style is shared by the whole application, so the light style chosen on
  // appearing is given back here. The page log is closed under the same name it was opened with.
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// Only marks the home stale. Several changes made while another screen is in front therefore cost
// a single load on return.
void YQClassroomMainViewController::defaultBabyChange() { shouldReloadCourse_ = true; }

// ---- Loading

void YQClassroomMainViewController::reloadBabyCourse() {
  // Paging restarts before the load. For the same child, the previous courses already collected
  // stay in historyCourses_ until a page arrives that replaces them.
  historyPages_.refresh();
  loadBabyCourse();
}

void YQClassroomMainViewController::loadBabyCourse() {
  classroomApi();
  // Taken before babyModel_ is overwritten, since the comparison below needs the old id. Two
  // missing ids count as equal, so repeated loads without a child reset nothing.
  const auto previousBabyId = babyModel_ ? babyModel_->baby_id : std::nullopt;
  // The stored child is read at each load and not handed in, so callers need only make sure that
  // the store is up to date.
  babyModel_ = YQGlobalConfig::getCurrentBaby();
  // Every answer still on its way belongs to an earlier load.
  const auto load = ++courseLoad_;
  const auto babyId = babyModel_ ? babyModel_->baby_id : std::nullopt;
  if (babyId != previousBabyId) {
    // Another child's previous courses start over from their first page; pages of the child
    // before that are still on their way are dropped.
    historyCourses_.clear();
    historyPages_.refresh();
    // The alert shown (the offer of the test, the stage) was for the child before.
    if (questionnaire_) questionnaire_->withdraw();
  }
  if (!babyModel_) {
    auto babies = YQGlobalConfig::getbabies().value_or(YQBabyApi::Babies{});
    // Children exist but none is current, so the first is proposed to the service. No courses are
    // asked for in this pass; they follow once the choice is confirmed and announced.
    if (!babies.empty()) {
      babies.front()->is_selected = "1";
      updateCurrentBaby(babies.front());
    } else {
      showAddBabyView();
    }
    return;
  }
  // Does nothing unless the overlay is up, so it can run on every load that has a child.
  dismissAddBabyView();
  classroomApi().setShowProgressView(true);
  auto weak = weakSelf();
  classroomApi().getCoursesWithBabyId(
      babyId, [weak, load](std::shared_ptr<YQCourseModel> course, records::Text code) {
        auto self = weak.lock();
        // Only the latest load's answer counts: an earlier one may be another child's.
        if (!self || load != self->courseLoad_) return;
        // This code means there are no courses to show yet, and the child is offered the test.
        // babyModel_ cannot be null here: it changes only in loadBabyCourse, which also raises the
        // counter, so a matching number means the same child.
        if (code == "EmptyBabyChannel") {
          self->questionnaire()->offerTest(self->babyModel_->baby_id);
        }
        // An answer without a course is stored as well. course_ is then null, and updateViews
        // falls back to the default picture and an empty carousel in place of the old courses.
        self->course_ = course;
        self->refreshControl()->endRefreshing();
        self->updateViews();
      });
}

void YQClassroomMainViewController::updateCurrentBaby(const std::shared_ptr<YQBabyModel>& baby) {
  if (!baby) return;
  // Only the id is kept for the answer, as a copy. The callback captures no pointer to the screen
  // and can finish its work without it.
  const auto chosenId = baby->baby_id;
  // The answer is handled without the screen: it may have gone by then.
  currentBabyApi().updateWithModel(baby, [chosenId](std::shared_ptr<YQBabyModel> updated) {
    // Only the chosen child coming back counts; anything else changes nothing.
    if (!updated || !chosenId || updated->baby_id != chosenId) {
      YQTool::showMessage(kServiceError);
      return;
    }
    auto babies = YQGlobalConfig::getbabies().value_or(YQBabyApi::Babies{});
    // The whole list is rewritten so that the old choice loses its mark. With children 7 and 9 and
    // 9 chosen, 7 gets "0" and 9 gets "1".
    for (auto& child : babies) child->is_selected = child->baby_id == chosenId ? "1" : "0";
    YQGlobalConfig::setBabies(babies);
    // Posted after the list is stored, because whoever reacts reads the current child from the
    // store and would otherwise find the old one.
    platform::NotificationCenter::defaultCenter().post(kBabyDefaultChangeNotification);
  });
}

void YQClassroomMainViewController::loadHistoryCourse() {
  // No request means there is nothing to ask for at this point. The carousel can report its left
  // edge many times, so this check is what keeps those reports from each becoming a call.
  const auto request = historyPages_.next();
  if (!request) return;
  auto weak = weakSelf();
  classroomApi().getHistoryCoursesWithBabyId(
      babyModel_ ? babyModel_->baby_id : std::nullopt, request->cursor,
      [weak, request = *request](YQClassroomApi::OptionalList<YQOfferCourseModel> courses,
                                 std::string next, records::Text) {
        auto self = weak.lock();
        if (!self) return;
        // The answer is registered before its courses are looked at, so an empty page updates the
        // paging state too.
        const auto answer = self->historyPages_.take(request, std::move(next));
        if (!answer.current) return;
        // The first page after a restart takes the place of the old list. Appending it instead
        // would show the same courses twice.
        if (answer.replaces) self->historyCourses_.clear();
        if (courses && !courses->empty()) {
          self->historyCourses_.insert(self->historyCourses_.end(), courses->begin(),
                                       courses->end());
          // This is a copy, so course_ keeps just the previous courses it came with. The carousel
          // gets those first and the collected pages behind them: 2 from the course and pages of
          // 10 and 10 make 22. An empty page leaves the carousel alone.
          auto all = self->course_ ? self->course_->pre_courses
                                   : std::vector<std::shared_ptr<YQOfferCourseModel>>{};
          all.insert(all.end(), self->historyCourses_.begin(), self->historyCourses_.end());
          self->courseView()->reloadHistoryCourses(all);
        }
      });
}

// ---- Questionnaire

void YQClassroomMainViewController::loadBabyQuestion() {
  // Without a child there is no id to ask with, and no questionnaire is created.
  if (babyModel_) questionnaire()->loadQuestion(babyModel_->baby_id);
}

void YQClassroomMainViewController::commitBabyQuestionWithAnswerKey(const std::string& key,
                                                                    const std::string& option) {
  questionnaire()->commitAnswer(key, option);
}

// ---- Filling the views

void YQClassroomMainViewController::updateViews() {
  // The named picture stands in for a child without an avatar, and for no child at all.
  platform::ImageLoader::shared().setBackgroundImage(
      babyAvatar(), babyModel_ ? babyModel_->avatar : std::nullopt, platform::ControlStateNormal,
      platform::Image::named("user-baby-avatar"));
  babyAvatar()->layer().setBorderWidth(1);
  babyName()->setText(babyModel_ ? babyModel_->name.value_or("") : "");
  auto current = course_ ? course_->current_course : nullptr;
  // With no current course the default picture is asked for, so the backdrop of an earlier course
  // does not stay behind.
  platform::ImageLoader::shared().setImage(
      backgroundView(), current ? current->course_img_middle : std::nullopt,
      platform::Image::named("classroom-default-background-image"));
  updateCoursesView();
}

void YQClassroomMainViewController::updateCoursesView() {
  using Courses = YQClassroomCourseCoverFlowView::Courses;
  // A missing course becomes an empty list, not a list holding a null, so the carousel has no null
  // entry to draw. The three groups are set before the reload, which then sees them together.
  courseView()->setPre_courses(course_ ? course_->pre_courses : Courses{});
  courseView()->setCurrent_courses(
      course_ && course_->current_course ? Courses{course_->current_course} : Courses{});
  courseView()->setNext_courses(course_ && course_->next_course ? Courses{course_->next_course}
                                                                : Courses{});
  // The table has to reload as well: the row for the sub-channels and the header's height both
  // depend on course_.
  tableView()->reloadData();
  courseView()->reloadData();
}

// Shows a sample course at 1 of 3 sections under the overlay. It goes to the carousel only and is
// not stored in course_, so progress reports and the table's rows do not take it for a real one.
// The next real answer replaces it through updateCoursesView.
void YQClassroomMainViewController::updateCourseWithDefault() {
  auto course = std::make_shared<YQOfferCourseModel>();
  course->course_name = kDefaultCourseName;
  course->introduce = "";
  course->completed_section_count = 1;
  course->section_count = 3;
  course->course_img_thumb = "syw.default.course";
  courseView()->setCurrent_courses({course});
  courseView()->reloadData();
  tableView()->reloadData();
}

// ---- The add-child overlay

void YQClassroomMainViewController::showAddBabyView() {
  // The overlay is placed relative to the tab bar, so the controller must sit in a navigation
  // controller inside the main tab screen. Anywhere else, or when the overlay is already up, the
  // call ends here.
  auto nav = parent();
  auto tabs = nav ? std::dynamic_pointer_cast<platform::TabBarController>(nav->parent()) : nullptr;
  if (!tabs || tabs->className() != kMainTabScreen || addBabyShown_) return;
  // Set before the animation starts, so that a second load without a child cannot start another
  // slide while the first is running.
  addBabyShown_ = true;
  const auto screen = platform::Display::main().size();
  const double tabBarHeight = tabs->tabBar()->frame().height();
  maskView()->setFrame(platform::Display::main().bounds());
  view()->addSubview(maskView());
  maskView()->addSubview(addBabyView());
  // Starts with its top edge at the top of the tab bar. On a screen 667 high with a tab bar of 49
  // that is y = 618; the animation lifts it by its own height of 192 to 426, so its lower edge
  // ends at 618.
  addBabyView()->setFrame({0, screen.height - tabBarHeight, screen.width, kOverlayHeight});
  auto weak = weakSelf();
  platform::View::animate(
      kOverlayDuration,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto frame = self->addBabyView()->frame();
        frame.origin.y -= kOverlayHeight;
        self->addBabyView()->setFrame(frame);
      },
      [weak](bool) {
        auto self = weak.lock();
        // A child may have come while the overlay slid up: then it is already on its way out.
        if (!self || !self->addBabyShown_) return;
        self->updateCourseWithDefault();
        // The screen behind the overlay is put to rest: no pull to refresh and no scrolling.
        // dismissAddBabyView undoes both.
        self->refreshControl()->removeFromSuperview();
        self->tableView()->setScrollEnabled(false);
        self->addBabyView()->setNeedsUpdateConstraints();
        self->addBabyView()->layoutIfNeeded();
      });
}

void YQClassroomMainViewController::dismissAddBabyView() {
  if (!addBabyShown_) return;
  // Cleared before the slide down begins. If the slide up is still running, its completion sees
  // the flag and leaves the table as it is.
  addBabyShown_ = false;
  auto weak = weakSelf();
  platform::View::animate(
      kOverlayDuration,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto frame = self->addBabyView()->frame();
        // The reverse of the lift in showAddBabyView, for example from 426 back to 618. The two
        // distances must stay equal.
        frame.origin.y += kOverlayHeight;
        self->addBabyView()->setFrame(frame);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        // Removal waits for the end of the animation; doing it earlier would make the overlay
        // vanish at once.
        self->addBabyView()->removeFromSuperview();
        self->maskView()->removeFromSuperview();
        self->tableView()->setScrollEnabled(true);
        // The control is still in place when the overlay was dismissed before its slide up had
        // finished, so it is added back only if it was really taken out.
        if (!self->refreshControl()->superview())
          self->tableView()->addSubview(self->refreshControl());
      });
}

// ---- Actions

void YQClassroomMainViewController::changeBabyAction() {
  auto list = std::make_shared<YQClassroomSelectBabyViewController>();
  // The choice comes back through classroomSelectBabyViewControllerDidSelectedBaby, so the
  // delegate is set before the list is shown.
  list->delegate = std::static_pointer_cast<YQClassroomMainViewController>(shared_from_this());
  push(list);
}

void YQClassroomMainViewController::writeRecordAction() {
  if (!writeRecordView_) {
    writeRecordView_ = std::make_shared<YQWriteRecordNavView>(shared_from_this());
  }
  auto current = course_ ? course_->current_course : nullptr;
  // The view is kept between uses, so both values are set each time, also when they are missing.
  // Otherwise the record would start with the book of an earlier course.
  writeRecordView_->setIsbn_id(current ? current->isbn_id : std::nullopt);
  writeRecordView_->setBookname(current ? current->bookname : std::nullopt);
  writeRecordView_->show();
}

void YQClassroomMainViewController::refreshAction() { reloadBabyCourse(); }

// The one way to other screens from here. The tab bar setting has to be made before the push,
// since it takes effect as the screen is pushed.
void YQClassroomMainViewController::push(const std::shared_ptr<platform::ViewController>& screen) {
  if (!screen) return;
  screen->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// ---- Notifications

void YQClassroomMainViewController::progressUpdateSuccess(const nlohmann::json& userInfo) {
  // Looking up a key with value() throws on anything but a JSON object, so the type is checked
  // first. A report without a course id cannot be matched and is ignored.
  if (!course_ || !userInfo.is_object() || !userInfo.contains("course_id")) return;
  // The id is turned into text because the models hold theirs as text.
  const std::string courseId = platform::Text::describe(userInfo["course_id"]);
  const long long reported = integerOf(userInfo.value("completed_content_count", nlohmann::json()));
  auto matches = [&](const std::shared_ptr<YQOfferCourseModel>& shown) {
    return shown && shown->course_id && *shown->course_id == courseId;
  };
  std::vector<std::shared_ptr<YQOfferCourseModel>> candidates;
  // The search stops at the current course, then the next one; the previous ones are looked
  // through only when neither matches, and there several entries may share the id.
  if (matches(course_->current_course)) {
    candidates.push_back(course_->current_course);
  } else if (matches(course_->next_course)) {
    candidates.push_back(course_->next_course);
  } else {
    for (const auto& previous : course_->pre_courses) {
      if (matches(previous)) candidates.push_back(previous);
    }
  }
  for (const auto& shown : candidates) {
    // Loading happens only when the shown count is out of date. With 3 shown, a report of "3" or 3
    // changes nothing and a report of 4 loads once; the return prevents a second load for another
    // match. A missing count is read as 0.
    if (integerOf(shown->completed_content_count) != reported) {
      loadBabyCourse();
      return;
    }
  }
}

// ---- Child list and carousel

void YQClassroomMainViewController::classroomSelectBabyViewControllerDidSelectedBaby(
    YQClassroomSelectBabyViewController&, const std::shared_ptr<YQBabyModel>& baby) {
  if (!baby) return;
  // Picking the child who is already current costs no call to the service. For another child
  // nothing on this screen changes yet; that waits for the service to confirm.
  if (babyModel_ && baby->baby_id == babyModel_->baby_id) return;
  baby->is_selected = "1";
  updateCurrentBaby(baby);
}

void YQClassroomMainViewController::classroomCourseCoverFlowViewDidSelectedCourse(
    YQClassroomCourseCoverFlowView&, const std::shared_ptr<YQOfferCourseModel>& tapped,
    const std::string& source) {
  if (!tapped) return;
  // Only coming courses are held back; previous and current ones open straight away. The current
  // course is checked first, so with no progress there and an interval of 2 the message is the one
  // about unfinished courses.
  if (source == YQClassroomCourseCoverFlowView::kNextCourses) {
    auto current = course_ ? course_->current_course : nullptr;
    // Having no current course counts as not started. A completed count of 1 is enough to pass
    // this check.
    if (!current || integerOf(current->completed_content_count) <= 0) {
      YQTool::alertMessage(kUnfinishedCourse);
      return;
    }
    // A missing interval reads as 0 and lets the course open; 1 or more keeps it closed.
    if (integerOf(tapped->next_course_interval) >= 1) {
      YQTool::alertMessage(kNotOpenCourse);
      return;
    }
  }
  auto page = std::make_shared<YQClassroomCoursePageViewController>(tapped);
  // Hands over the picture now on display, so the course page need not wait for one of its own.
  page->setBackgroudImage(backgroundView()->image());
  push(page);
}

void YQClassroomMainViewController::classroomCourseCoverFlowViewCurrentVisibleSection(
    YQClassroomCourseCoverFlowView&, int, const std::string& source) {
  // The title follows the group in view, not the position inside it. An unknown source leaves the
  // text as it was.
  if (source == YQClassroomCourseCoverFlowView::kPreCourses) {
    titleLabel()->setText("历史课程");
  } else if (source == YQClassroomCourseCoverFlowView::kCurrentCourses) {
    titleLabel()->setText("最新课程");
  } else if (source == YQClassroomCourseCoverFlowView::kNextCourses) {
    titleLabel()->setText("预告课程");
  }
}

void YQClassroomMainViewController::classroomCourseCoverFlowViewScrollToLeftSide(
    YQClassroomCourseCoverFlowView&, bool) {
  // Earlier courses lie to the left, so reaching that side asks for one more page;
  // loadHistoryCourse decides whether there is one to ask for.
  loadHistoryCourse();
}

// ---- Table

bool YQClassroomMainViewController::hasChannelName() const {
  return course_ && !YQTool::isEmptyString(course_->channel_name);
}

int YQClassroomMainViewController::numberOfRowsInSection(platform::TableView&, int) {
  // The whole strip of sub-channels is one row, however many there are; without any there is no
  // row at all.
  return course_ && !course_->subChannels.empty() ? 1 : 0;
}

platform::TableViewCellPtr YQClassroomMainViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  // The cast relies on viewDidLoad having registered this cell class under the same identifier.
  auto cell = std::static_pointer_cast<YQClassroomMainChannelsCell>(
      table.dequeueReusableCell(YQClassroomMainChannelsCell::reuseIdentifier(), path));
  // Cells are reused, so channels and handler are both set on each request. An unchanged list
  // costs little, because the cell then keeps its views.
  cell->setChannels(course_ ? course_->subChannels : YQClassroomMainChannelsCell::Channels{});
  auto weak = weakSelf();
  cell->didSelectedChannel = [weak](std::shared_ptr<YQChannelModel> channel) {
    if (auto self = weak.lock()) self->push(YQBookListViewController::initWithChannel(channel));
  };
  return cell;
}

std::optional<double> YQClassroomMainViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&) {
  return rowHeight(screenWidth());
}

std::optional<double> YQClassroomMainViewController::heightForHeaderInSection(platform::TableView&,
                                                                              int) {
  // An empty name closes the header just as a missing one does.
  return hasChannelName() ? sectionHeaderHeight(screenWidth()) : kSmallestHeight;
}

std::optional<double> YQClassroomMainViewController::heightForFooterInSection(platform::TableView&,
                                                                              int) {
  return kSmallestHeight;
}

platform::ViewPtr YQClassroomMainViewController::viewForHeaderInSection(platform::TableView&, int) {
  // The height of 0 is only a start value. The label is tied to the header's vertical centre and
  // sides, so it follows whatever size the header is given.
  auto header = std::make_shared<platform::View>(platform::Rect{0, 0, screenWidth(), 0});
  header->setBackgroundColor(Color::clear());
  // The optional must hold a value before it is read. A name that is present but empty does pass,
  // and then sits in the header that heightForHeaderInSection has closed.
  if (course_ && course_->channel_name) {
    auto label = std::make_shared<platform::Label>(*course_->channel_name);
    label->setFont(Font::system(19));
    label->setTextColor(Color::white());
    label->setTextAlignment(platform::TextAlignment::Center);
    header->addSubview(label);
    label->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().equalTo(header).offset(10);
      make.right().equalTo(header).offset(-10);
      make.centerY().equalTo(header);
    });
  }
  return header;
}
