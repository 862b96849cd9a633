/*
 * Shows the current child's courses as a scrolling map and turns taps on it into course pages, the
 * theory page or dialogs. loadCourseMap asks the service for the map of currentBaby_, reverses its
 * courses into courseMap_ and lets reloadData redraw the collection view; without a child a
 * demonstration map appears under an overlay instead. The item after the last course is the theory
 * node. Because of the reversal, the course learned before the one at item n sits at n + 1, and
 * both drawing and taps rely on this. updateBabyView has to run before loadCourseMap, which reads
 * the child it sets.
 */
#include "coursemap/YQClassroomCourseMapViewController.h"

#include "account/YQBabyEditViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "course/YQClassroomCourseTheroyViewController.h"
#include "coursemapviews/YQBabyQuestionView.h"
#include "coursemapviews/YQBabyQuestionnaire.h"
#include "coursemapviews/YQClassroomAddBabyOverlayView.h"
#include "coursemapviews/YQClassroomCourseLockedView.h"
#include "coursemapviews/YQClassroomCourseMapAttachView.h"
#include "coursemapviews/YQClassroomCourseMapAvatarView.h"
#include "coursemapviews/YQClassroomCourseMapCell.h"
#include "coursemapviews/YQClassroomCourseMapChangeBabyView.h"
#include "coursemapviews/YQClassroomCourseMapConfig.h"
#include "coursemapviews/YQClassroomCourseMapFlowLayout.h"
#include "coursemapviews/YQClassroomCourseMapFooterView.h"
#include "coursemapviews/YQClassroomCourseMapGuideView.h"
#include "coursemapviews/YQClassroomCourseMissionNotFinishedView.h"
#include "coursemapviews/YQClassroomCourseNotMadeView.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "foundation/YQURL.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "records/YQBabyModel.h"
#include "records/YQCourseAttachmentModel.h"
#include "records/YQCourseMapCourseModel.h"
#include "records/YQCourseMapModel.h"
#include "records/YQCourseMissionModel.h"
#include "service/YQBabyApi.h"
#include "service/YQClassroomApi.h"

using platform::Color;
using platform::IndexPath;

namespace {
const Color kMapGreen = Color::rgb(121, 175, 66);
constexpr const char* kServiceError = "服务异常，请稍后尝试";

// Counts are number objects; a missing one counts as 0.
double count(const records::Number& value) { return value.value_or(0); }

// Identifiers match as text. A missing one, which the record keeps as "(null)", matches
// nothing, not even another missing one.
bool sameId(const records::Text& id, const records::Text& other) {
  return id && !id->empty() && *id != "(null)" && id == other;
}

// Null when the course has no missions. The front entry alone decides whether a course holds the
// child back and which mission the course page receives.
std::shared_ptr<YQCourseMissionModel> firstMission(const YQCourseMapCourseModel& course) {
  return course.missions.empty() ? nullptr : course.missions.front();
}

// The first mission must be done before the child goes on.
bool hasOpenEnforcedMission(const YQCourseMapCourseModel& course) {
  auto mission = firstMission(course);
  return mission && !mission->is_completed && mission->is_enforce;
}

// Missing counts are read as 0, so a course without sections counts as fully learned (0 of 0), as
// does 5 of 5, while 3 of 5 does not. Where an empty course needs its own treatment, section_count
// has to be tested first.
bool fullyLearned(const YQCourseMapCourseModel& course) {
  return count(course.section_count) == count(course.completed_section_count);
}

// No address results when the text is missing or yq_URLWithObject gives none.
std::optional<std::string> addressOf(const records::Text& text) {
  return text ? yq_URLWithObject(*text) : std::nullopt;
}
}  // namespace

YQClassroomCourseMapViewController::YQClassroomCourseMapViewController() { setTitle("课堂"); }

YQClassroomCourseMapViewController::~YQClassroomCourseMapViewController() = default;

// Needs the controller to be owned by a shared pointer already, so it can't be used in the
// constructor. The views and helpers kept here store callbacks; a strong pointer in those would
// form a cycle and keep the screen alive for good.
std::weak_ptr<YQClassroomCourseMapViewController> YQClassroomCourseMapViewController::weakSelf() {
  return std::static_pointer_cast<YQClassroomCourseMapViewController>(shared_from_this());
}

// Made on first use and kept with the screen, so the returned reference stays valid as long as the
// controller lives.
YQClassroomApi& YQClassroomCourseMapViewController::classroomApi() {
  if (!classroomApi_) classroomApi_ = std::make_unique<YQClassroomApi>();
  return *classroomApi_;
}

YQBabyApi& YQClassroomCourseMapViewController::babyApi() {
  if (!babyApi_) babyApi_ = std::make_unique<YQBabyApi>();
  return *babyApi_;
}

// ---- Views

const std::shared_ptr<platform::CollectionView>&
YQClassroomCourseMapViewController::collectionView() {
  if (!collectionView_) {
    collectionView_ = std::make_shared<platform::CollectionView>(
        view()->bounds(), std::make_shared<YQClassroomCourseMapFlowLayout>());
    collectionView_->setBackgroundColor(Color::clear());
    // The map's pictures start at the top of the screen, under the status bar.
    collectionView_->setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
    auto self = std::static_pointer_cast<YQClassroomCourseMapViewController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
    // Both classes are registered before any cell or footer is requested. The casts in
    // cellForItemAtIndexPath and viewForSupplementaryElementOfKind rely on these identifiers
    // yielding these types.
    collectionView_->registerCellClass<YQClassroomCourseMapCell>(
        YQClassroomCourseMapCell::reuseIdentifier());
    collectionView_->registerSupplementaryViewClass<YQClassroomCourseMapFooterView>(
        platform::CollectionView::kElementKindSectionFooter,
        YQClassroomCourseMapFooterView::reuseIdentifier());
  }
  return collectionView_;
}

const std::shared_ptr<YQClassroomCourseMapAvatarView>&
YQClassroomCourseMapViewController::avatarView() {
  if (!avatarView_) avatarView_ = std::make_shared<YQClassroomCourseMapAvatarView>();
  return avatarView_;
}

const std::shared_ptr<YQClassroomCourseMapChangeBabyView>&
YQClassroomCourseMapViewController::babyView() {
  if (!babyView_) babyView_ = std::make_shared<YQClassroomCourseMapChangeBabyView>();
  return babyView_;
}

// The dimming layer that carries the add-child overlay. showAddBabyView puts it on the screen and
// dismissAddBabyView takes it off; the view itself is kept for the next time.
const std::shared_ptr<platform::View>& YQClassroomCourseMapViewController::maskView() {
  if (!maskView_) {
    maskView_ = std::make_shared<platform::View>();
    maskView_->setBackgroundColor(Color::black().withAlpha(0.6));
  }
  return maskView_;
}

const std::shared_ptr<YQClassroomAddBabyOverlayView>&
YQClassroomCourseMapViewController::addBabyView() {
  if (!addBabyView_) {
    addBabyView_ = std::make_shared<YQClassroomAddBabyOverlayView>();
    auto weak = weakSelf();
    // The edit screen gets no child here, unlike a screen opened to change an existing one.
    addBabyView_->buttonAction = [weak] {
      if (auto self = weak.lock()) self->push(std::make_shared<YQBabyEditViewController>(nullptr));
    };
  }
  return addBabyView_;
}

const std::shared_ptr<YQBabyQuestionView>& YQClassroomCourseMapViewController::questionView() {
  return questionnaire()->questionView();
}

const std::shared_ptr<YQBabyQuestionnaire>& YQClassroomCourseMapViewController::questionnaire() {
  if (!questionnaire_) {
    auto weak = weakSelf();
    YQBabyQuestionnaire::Owner owner;
    owner.screen = weak;
    // The id is looked up each time it is asked for, so the questionnaire follows a change of
    // child without being made again.
    owner.chosenBabyId = [weak]() -> std::optional<std::string> {
      auto self = weak.lock();
      return self && self->currentBaby_ ? self->currentBaby_->baby_id : std::nullopt;
    };
    // A confirmed stage can change which map the service returns, so the map is requested anew.
    owner.stageConfirmed = [weak] {
      if (auto self = weak.lock()) self->loadCourseMap();
    };
    owner.missingStageName = "(null)";
    questionnaire_ = YQBabyQuestionnaire::make(std::move(owner));
  }
  return questionnaire_;
}

const std::shared_ptr<YQClassroomCourseMapConfig>& YQClassroomCourseMapViewController::mapConfig() {
  if (!mapConfig_) mapConfig_ = YQClassroomCourseMapConfig::configWithMapType(0);
  return mapConfig_;
}

// ---- Life cycle

void YQClassroomCourseMapViewController::viewDidLoad() {
  // The views have to exist before the handlers below are attached. No map is requested here;
  // reloadBabyCourse does that.
  setupViews();
  currentBaby_ = YQGlobalConfig::getCurrentBaby();
  auto weak = weakSelf();
  avatarView()->didSelectedAvatar = [weak] {
    if (auto self = weak.lock()) self->babyView()->setShow(!self->babyView()->isShow());
  };
  babyView()->didSelectedBaby = [weak](std::shared_ptr<YQBabyModel> baby) {
    auto self = weak.lock();
    if (!self || !baby) return;
    // The switcher's entry for adding a child is itself a child record with a reserved id, so it
    // is told apart before anything is sent to the service.
    if (baby->baby_id == YQClassroomCourseMapChangeBabyView::kAddBabyId) {
      self->push(std::make_shared<YQBabyEditViewController>(nullptr));
    } else if (!self->currentBaby_ || !baby->isEqual(*self->currentBaby_)) {
      // Choosing the child who is already current does nothing. For another child the record is
      // marked before it is sent, but currentBaby_ stays as it is until updateBabyView reads the
      // stored choice again.
      baby->is_selected = "1";
      self->updateCurrentBaby(baby);
    }
  };
}

// Runs at each appearance, since the bar and the status bar style are shared with other screens.
// viewWillDisappear sets the style back to the default and closes the page log under the same
// name.
void YQClassroomCourseMapViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQClassroomCourseMapViewController::viewWillDisappear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQClassroomCourseMapViewController::viewDidAppear(bool) {
  auto self = std::static_pointer_cast<YQClassroomCourseMapViewController>(shared_from_this());
  // The block holds the screen strongly, so it stays alive until the delay has passed even if it
  // is closed before then.
  platform::MainQueue::shared().after(kRefreshDelay, [self] { self->reloadCurrentCourseCell(); });
}

void YQClassroomCourseMapViewController::setupViews() {
  auto root = view();
  root->setBackgroundColor(kMapGreen);
  root->addSubview(collectionView());
  root->addSubview(avatarView());
  // The switcher lies beneath the avatar, which therefore has to be in the view tree first.
  root->insertSubviewBelow(babyView(), avatarView());
  collectionView()->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  auto guide = topLayoutGuide();
  avatarView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(guide->bottomAnchor()).offset(70);
    make.right().equalTo(root);
    make.height().equalTo(43);
    make.width().equalTo(55);
  });
  babyView()->makeConstraints([&](platform::ConstraintMaker& make) {
    // The top edge is tucked behind the avatar: the avatar is 43 high, its centre is at 21.5, so
    // the switcher starts 11.5 below the avatar's top and appears to slide out from under it.
    make.top().equalTo(avatarView()->centerYAnchor()).offset(-10);
    make.left().right().equalTo(avatarView());
    make.height().equalTo(230);
  });
  // The switcher starts closed; its own open and close set its height from here on.
  babyView()->setShow(false);
  updateBabyView();
}

// ---- Children

void YQClassroomCourseMapViewController::reloadBabyCourse() {
  // Asking for the view makes it load if it has not yet, so viewDidLoad has set up the views and
  // handlers before the lines below use them.
  view();
  updateBabyView();
  loadCourseMap();
}

void YQClassroomCourseMapViewController::coursePageViewControllerDidCourseUpdate(
    YQClassroomCoursePageViewController&) {
  // Progress made on a course page can change marks and locks on several nodes, so the whole map
  // is loaded again instead of one cell.
  reloadBabyCourse();
}

// Takes the child from the shared configuration, not from the last tap. With no current child the
// avatar address is cleared, and a missing list of children becomes an empty one.
void YQClassroomCourseMapViewController::updateBabyView() {
  currentBaby_ = YQGlobalConfig::getCurrentBaby();
  avatarView()->setAvatarUrl(currentBaby_ ? addressOf(currentBaby_->avatar_thumb) : std::nullopt);
  babyView()->setBabies(YQGlobalConfig::getbabies().value_or(YQBabyApi::Babies{}));
}

void YQClassroomCourseMapViewController::updateCurrentBaby(
    const std::shared_ptr<YQBabyModel>& baby) {
  if (!baby) return;
  // The id is copied now so that the answer can be compared with the choice made here, whatever
  // happens to the record in between.
  const auto chosenId = baby->baby_id;
  auto weak = weakSelf();
  babyApi().updateWithModel(baby, [weak, chosenId](std::shared_ptr<YQBabyModel> updated) {
    auto self = weak.lock();
    if (!self) return;
    // Only the chosen child coming back counts; anything else changes nothing.
    if (!updated || !chosenId || updated->baby_id != chosenId) {
      YQTool::showMessage(kServiceError);
      return;
    }
    auto babies = YQGlobalConfig::getbabies().value_or(YQBabyApi::Babies{});
    // Exactly the chosen id is marked: with children 1, 2 and 3 and a choice of 2, the marks
    // become 0, 1, 0.
    for (auto& child : babies) child->is_selected = child->baby_id == chosenId ? "1" : "0";
    self->avatarView()->setAvatarUrl(addressOf(updated->avatar_thumb));
    // The list is stored before the notification goes out, so a listener that reads the
    // configuration finds the new choice.
    YQGlobalConfig::setBabies(babies);
    platform::NotificationCenter::defaultCenter().post(kBabyDefaultChangeNotification);
  });
}

// ---- Loading

void YQClassroomCourseMapViewController::loadCourseMap() {
  classroomApi();
  // Children exist but none is current: the first one is chosen through the service, and this call
  // ends without loading a map. Only when there are no children at all does the demonstration map
  // appear.
  if (!currentBaby_) {
    auto babies = YQGlobalConfig::getbabies().value_or(YQBabyApi::Babies{});
    if (!babies.empty()) {
      babies.front()->is_selected = "1";
      updateCurrentBaby(babies.front());
      return;
    }
    ++mapLoad_;  // an answer still on its way belongs to a child that is gone
    courseMap_ = fakeCourseMap();
    collectionView()->reloadData();
    showAddBabyView();
    return;
  }
  // Clears what an earlier load without a child may have left: the overlay, the hidden avatar and
  // the blocked selection.
  dismissAddBabyView();
  judgeAndDisPlayCourseMapGuideView();
  classroomApi().setShowProgressView(true);
  collectionView()->reloadEmptyDataSet();
  // Numbers the loads so that only the latest one counts. If load 4 is still on its way when load
  // 5 starts, its answer finds mapLoad_ at 5 and is dropped, even when both are for the same
  // child.
  const auto load = ++mapLoad_;
  const auto babyId = currentBaby_->baby_id;
  auto weak = weakSelf();
  classroomApi().getCourseMapWithBabyId(
      babyId, [weak, load, babyId](std::shared_ptr<YQCourseMapModel> map, records::Text code) {
        auto self = weak.lock();
        // An earlier load's answer, or one for a child that is no longer current, is dropped.
        if (!self || load != self->mapLoad_ || !self->currentBaby_ ||
            self->currentBaby_->baby_id != babyId) {
          return;
        }
        // The test is offered in addition to the steps below, not instead of them: the map that
        // came with the code, or none, still replaces the old one.
        if (code == "EmptyBabyChannel") self->questionnaire()->offerTest(babyId);
        // Puts the latest course at the top: courses 1, 2, 3 become 3, 2, 1, followed by the
        // theory node as item 3. Done once per answer, since a second reversal would undo it.
        if (map) std::reverse(map->courses.begin(), map->courses.end());
        self->courseMap_ = map;
        self->reloadData();
      });
}

void YQClassroomCourseMapViewController::judgeAndDisPlayCourseMapGuideView() {
  if (platform::UserDefaults::standard().boolForKey(
          YQClassroomCourseMapGuideView::kCourseMapFlag)) {
    return;
  }
  // One guide at a time: a load while it is up shows no second one.
  if (auto shown = guide_.lock(); shown && shown->window()) return;
  auto guide = std::make_shared<YQClassroomCourseMapGuideView>();
  guide->showWithIdentify(0, nullptr);
  // guide_ is a weak pointer, so it does not keep a closed guide alive. Once the guide is gone or
  // off its window, the test above lets a new one appear.
  guide_ = guide;
}

void YQClassroomCourseMapViewController::reloadData() {
  auto self = std::static_pointer_cast<YQClassroomCourseMapViewController>(shared_from_this());
  // The empty state is attached only when there are no courses. This also restores the delegate
  // that emptyDataSetDidTapView removed, so the user can tap again after a failed load.
  if (!courseMap_ || courseMap_->courses.empty()) {
    collectionView()->setEmptyDataSetSource(self);
    collectionView()->setEmptyDataSetDelegate(self);
  } else {
    collectionView()->setEmptyDataSetSource(nullptr);
    collectionView()->setEmptyDataSetDelegate(nullptr);
  }
  collectionView()->reloadData();
  collectionView()->reloadEmptyDataSet();
  if (!courseMap_) return;
  auto current = indexOfCourse(courseMap_->current_course_id);
  // Items 0 to 2 are left where they are, at the top of the map. A current course at item 5, for
  // example, is scrolled to the middle; the layout is brought up to date first so that its
  // position is known.
  if (current && *current >= 3) {
    collectionView()->layoutIfNeeded();
    collectionView()->scrollToItemAtIndexPath({0, *current}, platform::ScrollPosition::Middle,
                                              false);
  }
}

void YQClassroomCourseMapViewController::reloadCurrentCourseCell() {
  if (!courseMap_) return;
  auto current = indexOfCourse(courseMap_->current_course_id);
  if (!current) return;
  // A course with no completed section is the one that bounces in willDisplayCell, and reloading
  // its cell lets that start again. Other states have nothing to replay. courseAt can't be null
  // here, as indexOfCourse skips null entries.
  if (count(courseAt(*current)->completed_section_count) == 0) {
    collectionView()->reloadItems({{0, *current}});
  }
}

// ---- Questionnaire

void YQClassroomCourseMapViewController::loadBabyQuestion() {
  // Without a current child there is nobody to ask about, so nothing is loaded.
  if (currentBaby_) questionnaire()->loadQuestion(currentBaby_->baby_id);
}

void YQClassroomCourseMapViewController::commitBabyQuestionWithAnswerKey(
    const std::string& key, const std::string& option) {
  questionnaire()->commitAnswer(key, option);
}

// ---- Demonstration map and overlay

std::shared_ptr<YQCourseMapModel> YQClassroomCourseMapViewController::fakeCourseMap() {
  // Built in the order of an already reversed map: course 2, course 1, then the theory node from
  // the map's own fields, three items in all. The nodes carry ready images instead of addresses,
  // and no course ids, so sameId never takes one for the current or the next course.
  auto map = std::make_shared<YQCourseMapModel>();
  auto course = [](const char* name, const char* number, const char* icon, const char* background,
                   records::Point place) {
    auto node = std::make_shared<YQCourseMapCourseModel>();
    node->course_name = name;
    node->course_number = number;
    node->course_icon_image = platform::Image::named(icon);
    node->background_image = platform::Image::named(background);
    node->icon_coordinate = place;
    return node;
  };
  map->courses = {
      course("萌宠驾到", "2", "classroom-course-map-fake-course2", "classroom-course-map-fake-bg3",
             {470, 390}),
      course("迷路的小鸭子", "1", "classroom-course-map-fake-course3",
             "classroom-course-map-fake-bg2", {360, 390}),
  };
  map->channel_name = "欢乐的巴士之旅";
  map->channel_theory_name = "欢乐的巴士之旅";
  map->channel_theory_icon_image = platform::Image::named("classroom-course-map-fake-course1");
  map->background_image = platform::Image::named("classroom-course-map-fake-bg1");
  map->icon_coordinate = records::Point{445, 390};
  return map;
}

void YQClassroomCourseMapViewController::showAddBabyView() {
  // The overlay is placed by the tab bar's height, so it appears only when the navigation
  // controller sits inside a tab bar controller.
  auto nav = parent();
  auto tabs = nav ? std::dynamic_pointer_cast<platform::TabBarController>(nav->parent()) : nullptr;
  if (!tabs) return;
  const auto screen = platform::Display::main().size();
  const double tabBarHeight = tabs->tabBar()->frame().height();
  maskView()->setFrame(view()->bounds());
  view()->addSubview(maskView());
  maskView()->addSubview(addBabyView());
  // Centred in the space above the tab bar: on a screen 800 high with a tab bar of 80, an overlay
  // of 200 would start at (800 - 80 - 200) / 2 = 260.
  addBabyView()->setFrame(
      {0, (screen.height - tabBarHeight - YQClassroomAddBabyOverlayView::kHeight) / 2, screen.width,
       YQClassroomAddBabyOverlayView::kHeight});
  // The avatar and selection are switched off together with the overlay, and dismissAddBabyView
  // has to switch both on again.
  avatarView()->setHidden(true);
  collectionView()->setAllowsSelection(false);
}

void YQClassroomCourseMapViewController::dismissAddBabyView() {
  // Reads the member instead of calling addBabyView(), which would create the overlay just to find
  // that it is not shown.
  if (!addBabyView_ || !addBabyView_->superview()) return;
  addBabyView_->removeFromSuperview();
  maskView()->removeFromSuperview();
  collectionView()->setAllowsSelection(true);
  avatarView()->setHidden(false);
}

// ---- Local copy

void YQClassroomCourseMapViewController::saveCourseMapToLocal() {
  if (!courseMap_) return;
  // The map is stored as held, with its courses already reversed, so loadCourseMapFromLocal uses
  // the order as it is. One constant serves as both table and key.
  YQDBManager::manager().insertObject(courseMap_, kLocalTable, kLocalTable);
}

void YQClassroomCourseMapViewController::loadCourseMapFromLocal() {
  auto objects = YQDBManager::manager().objectForKey(kLocalTable, kLocalTable);
  if (!objects.isFound()) return;
  if (auto map = objects.value().front().record<YQCourseMapModel>()) {
    // Only the cells are redrawn: there is no scroll to the current course and no change to the
    // empty state. mapLoad_ is left alone, so an answer still on its way replaces this copy.
    courseMap_ = map;
    collectionView()->reloadData();
  }
}

// ---- Items

int YQClassroomCourseMapViewController::courseCount() const {
  return courseMap_ ? static_cast<int>(courseMap_->courses.size()) : 0;
}

// Null for an index outside the courses. Callers use this to ask for item + 1 without a check:
// with three courses, courseAt(3) is the theory node's place and gives null.
std::shared_ptr<YQCourseMapCourseModel> YQClassroomCourseMapViewController::courseAt(
    int index) const {
  if (index < 0 || index >= courseCount()) return nullptr;
  return courseMap_->courses[index];
}

std::optional<int> YQClassroomCourseMapViewController::indexOfCourse(
    const std::optional<std::string>& courseId) const {
  for (int i = 0; i < courseCount(); ++i) {
    if (courseAt(i) && sameId(courseAt(i)->course_id, courseId)) return i;
  }
  return std::nullopt;
}

std::shared_ptr<YQClassroomCourseMapCell> YQClassroomCourseMapViewController::visibleCell(
    int item) {
  auto cell = std::dynamic_pointer_cast<YQClassroomCourseMapCell>(
      collectionView()->cellForItemAtIndexPath({0, item}));
  // The collection view may still hold a cell that has been scrolled away. The cell's frame and
  // the bounds are both in content coordinates, where the bounds move with the scroll, so an empty
  // overlap means that the cell is out of sight.
  if (!cell || cell->frame().intersection(collectionView()->bounds()).isEmpty()) return nullptr;
  return cell;
}

int YQClassroomCourseMapViewController::numberOfItemsInSection(platform::CollectionView&, int) {
  // The extra item is the theory node, present even when the map has no courses. Without a map
  // there are no items at all.
  return courseMap_ ? courseCount() + 1 : 0;
}

std::optional<platform::Size> YQClassroomCourseMapViewController::sizeForItemAtIndexPath(
    platform::CollectionView&, platform::CollectionViewFlowLayout&, const IndexPath& indexPath) {
  std::optional<std::string> background;
  if (courseMap_) {
    // The theory node has no course record, so its size comes from the map's own background.
    background = indexPath.item == courseCount() ? courseMap_->background_img
                                                 : courseAt(indexPath.item)->background_img;
  }
  return YQClassroomCourseMapFlowLayout::itemSize(background, !currentBaby_);
}

std::optional<platform::Size> YQClassroomCourseMapViewController::referenceSizeForFooterInSection(
    platform::CollectionView&, platform::CollectionViewFlowLayout&, int) {
  return YQClassroomCourseMapFlowLayout::footerSize();
}

std::shared_ptr<platform::CollectionReusableView>
YQClassroomCourseMapViewController::viewForSupplementaryElementOfKind(
    platform::CollectionView& collection, const std::string& kind, const IndexPath& indexPath) {
  auto footer = std::static_pointer_cast<YQClassroomCourseMapFooterView>(
      collection.dequeueReusableSupplementaryView(
          kind, YQClassroomCourseMapFooterView::reuseIdentifier(), indexPath));
  footer->setChannelName(courseMap_ ? courseMap_->channel_name : std::nullopt);
  footer->setChannelIconUrl(courseMap_ ? courseMap_->channel_icon : std::nullopt);
  return footer;
}

platform::CollectionViewCellPtr YQClassroomCourseMapViewController::cellForItemAtIndexPath(
    platform::CollectionView& collection, const IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<YQClassroomCourseMapCell>(
      collection.dequeueReusableCell(YQClassroomCourseMapCell::reuseIdentifier(), indexPath));
  const bool theory = indexPath.item == courseCount();
  std::shared_ptr<YQCourseMapCourseModel> node;
  // The theory node is given a temporary course record filled from the channel's fields, so that
  // the cell can draw it in the same way as a course.
  if (theory) {
    node = std::make_shared<YQCourseMapCourseModel>();
    node->course_name = courseMap_->channel_theory_name;
    node->icon_coordinate = courseMap_->icon_coordinate;
    node->course_icon = courseMap_->channel_theory_icon;
    node->course_icon_image = courseMap_->channel_theory_icon_image;
    node->background_img = courseMap_->background_img;
    node->background_image = courseMap_->background_image;
  } else {
    node = courseAt(indexPath.item);
  }
  cell->isChannel = theory;
  cell->isFake = !currentBaby_;
  if (!theory && sameId(node->course_id, courseMap_->current_course_id)) {
    cell->isCurrentCourse = true;
  }
  cell->setMapCourse(node);
  cell->courseView()->setName(theory ? "course-theory" : "course-" + node->course_id.value_or(""));

  auto weak = weakSelf();
  if (theory) {
    cell->didSelectedCourse = [weak] {
      if (auto self = weak.lock()) self->didSelectedChannelTheory();
    };
  } else {
    // Worked out when the cell is built and kept in its tap handler, so it changes only when the
    // cell is built again. A tap on the course carries the mission only once all sections are done
    // and the enforced mission is still open.
    const bool hasMission = fullyLearned(*node) && hasOpenEnforcedMission(*node);
    cell->didSelectedCourse = [weak, node, indexPath, hasMission] {
      if (auto self = weak.lock()) self->didSelectedCourse(node, hasMission, indexPath);
    };
  }
  // Cells are reused, so the handlers are set on every pass to replace those of the node shown
  // before. Each holds its node by shared pointer, which stays valid even if courseMap_ is
  // replaced.
  cell->didSelectedAttach = [weak, node, indexPath] {
    if (auto self = weak.lock()) self->didSelectedAttachWithCourse(node, indexPath);
  };
  // A tap on the mission mark itself asks for the mission in any case, whatever hasMission says
  // above.
  cell->didSelectedMission = [weak, node, indexPath] {
    if (auto self = weak.lock()) self->didSelectedCourse(node, true, indexPath);
  };
  return cell;
}

void YQClassroomCourseMapViewController::willDisplayCell(platform::CollectionView&,
                                                         platform::CollectionViewCell& shown,
                                                         const IndexPath& indexPath) {
  auto course = courseAt(indexPath.item);
  if (!course) return;  // the theory node
  auto* cell = dynamic_cast<YQClassroomCourseMapCell*>(&shown);
  if (!cell) return;
  // The course learned before this one. It is null for the first course, whose neighbour below is
  // the theory node.
  auto previous = courseAt(indexPath.item + 1);
  if (sameId(course->course_id, courseMap_->current_course_id)) {
    // The previous course's open mission comes before everything else: its mark goes on the cell
    // below, if that is in sight, and the current course neither bounces nor gets a mark of its
    // own.
    if (previous && hasOpenEnforcedMission(*previous)) {
      if (auto below = visibleCell(indexPath.item + 1)) below->setShowMissionView(true);
      return;
    }
    const double completed = count(course->completed_section_count);
    // With five sections: none done makes the course bounce after a delay, two done shows the
    // mission view and stops the bounce, and five done shows the mission view only while an
    // enforced mission is open. A course with no sections falls into this first case.
    if (fullyLearned(*course)) {
      if (hasOpenEnforcedMission(*course)) cell->setShowMissionView(true);
    } else if (completed == 0) {
      // The shared pointer keeps the cell alive until the delayed block runs; the course id is
      // compared there.
      auto keep = std::static_pointer_cast<YQClassroomCourseMapCell>(shown.shared_from_this());
      auto courseId = course->course_id;
      platform::MainQueue::shared().after(kBounceDelay, [keep, courseId] {
        // A cell reused for another course in the meantime does not bounce.
        if (keep->mapCourse() && sameId(keep->mapCourse()->course_id, courseId)) {
          keep->animateCourseView();
        }
      });
    } else if (completed > 0) {
      cell->setShowMissionView(true);
      cell->cancelAnimateCourseView();
    }
  } else if (sameId(course->course_id, courseMap_->next_course_id)) {
    // Tested first because an empty course has no opening to announce. The opening date shows only
    // when the previous course is complete.
    if (count(course->section_count) == 0) {
      cell->setShowNoCourseView(true);
    } else if (previous && fullyLearned(*previous)) {
      cell->setShowOpenDate(true);
    }
  }
}

// ---- Taps

void YQClassroomCourseMapViewController::didSelectedCourse(
    const std::shared_ptr<YQCourseMapCourseModel>& course, bool hasMission,
    const IndexPath& indexPath) {
  if (!course || !courseMap_) return;
  auto previous = courseAt(indexPath.item + 1);
  // The next course never opens from here. It is tested before the current course and before
  // is_open, so those rules don't apply to it.
  if (sameId(course->course_id, courseMap_->next_course_id)) {
    // No dialog is needed, as willDisplayCell has already put the no-course view on this cell.
    if (count(course->section_count) == 0) return;
    // With the previous course complete, only the wait until morning remains and the dialog says
    // so. Otherwise it appears without a tip.
    if (previous && fullyLearned(*previous)) {
      showCourseLockedViewWithTipText(YQClassroomCourseLockedView::kNextMorningTip);
    } else {
      showCourseLockedViewWithTipText(std::nullopt);
    }
    return;
  }
  if (sameId(course->course_id, courseMap_->current_course_id)) {
    // The previous mission holds the child back only before the first section. Once one section of
    // the current course is done, the course opens even if that mission is still open.
    if (count(course->completed_section_count) == 0 && previous &&
        hasOpenEnforcedMission(*previous)) {
      auto dialog = std::make_shared<YQClassroomCourseMissionNotFinishedView>();
      auto weak = weakSelf();
      const IndexPath below{0, indexPath.item + 1};
      dialog->buttonAction = [weak, below] {
        auto self = weak.lock();
        if (!self) return;
        // The cell is looked up before the scroll begins, so the mission is animated only if it
        // was already in sight; otherwise the map just scrolls to it.
        auto cell = self->visibleCell(below.item);
        self->collectionView()->scrollToItemAtIndexPath(below, platform::ScrollPosition::Middle,
                                                        true);
        if (cell) cell->animateMissionView();
      };
      dialog->show();
      return;
    }
    displayCourseVCWithCourse(course, hasMission);
    return;
  }
  // Any other course, earlier or later. A missing is_open differs from "1" and counts as locked,
  // and the lock is tested before the sections, so a locked empty course shows the lock dialog.
  if (course->is_open != "1") {
    showCourseLockedViewWithTipText(std::nullopt);
  } else if (count(course->section_count) == 0) {
    std::make_shared<YQClassroomCourseNotMadeView>()->show();
  } else {
    displayCourseVCWithCourse(course, hasMission);
  }
}

void YQClassroomCourseMapViewController::displayCourseVCWithCourse(
    const std::shared_ptr<YQCourseMapCourseModel>& course, bool hasMission) {
  auto page =
      std::make_shared<YQClassroomCoursePageViewController>(course->course_id.value_or(""), 0);
  // Makes this screen hear of progress on the page: coursePageViewControllerDidCourseUpdate then
  // reloads the map.
  page->courseDelegate =
      std::static_pointer_cast<YQClassroomCourseMapViewController>(shared_from_this());
  // The page gets no mission unless the caller asks for one, and also none when the course has no
  // missions.
  page->mission = hasMission ? firstMission(*course) : nullptr;
  page->backgroundColor = Color::rgb(200, 170, 52);
  push(page);
}

void YQClassroomCourseMapViewController::didSelectedChannelTheory() {
  if (!courseMap_) return;
  auto theory = std::make_shared<YQClassroomCourseTheroyViewController>(courseMap_->channel_id);
  theory->channel_theroy_name = courseMap_->channel_theory_name;
  theory->channel_course_stage = courseMap_->current_course_stage;
  theory->backgroundColor = mapConfig()->backgoundColor;
  push(theory);
}

void YQClassroomCourseMapViewController::didSelectedAttachWithCourse(
    const std::shared_ptr<YQCourseMapCourseModel>& course, const IndexPath&) {
  // Only the first attachment can be opened from the map; a course without one ignores the tap.
  if (!course || course->attachments.empty() || !course->attachments.front()) return;
  const auto& attach = course->attachments.front();
  // The maker of web pages is a replaceable function. While none is set, the tap does nothing.
  if (auto& maker = YQScreenMakers::webPage()) push(maker(attach->url, attach->name));
}

void YQClassroomCourseMapViewController::showCourseLockedViewWithTipText(
    const std::optional<std::string>& tip) {
  auto dialog = std::make_shared<YQClassroomCourseLockedView>();
  dialog->setTipText(tip);
  dialog->show();
}

void YQClassroomCourseMapViewController::showAttachView(
    const std::shared_ptr<YQCourseAttachmentModel>& attach) {
  auto dialog = std::make_shared<YQClassroomCourseMapAttachView>();
  dialog->setAttach(attach);
  // Without an attachment the dialog still appears, but its button gets no action.
  if (attach) {
    auto weak = weakSelf();
    dialog->buttonAction = [weak, attach] {
      auto self = weak.lock();
      if (!self) return;
      if (auto& maker = YQScreenMakers::webPage()) self->push(maker(attach->url, attach->name));
    };
  }
  dialog->show();
}

void YQClassroomCourseMapViewController::push(
    const std::shared_ptr<platform::ViewController>& screen) {
  // The screens opened from the map come through here, so a null one, such as a maker may return,
  // is dropped in one place. The tab bar setting has to be made before the push to take effect.
  if (!screen) return;
  screen->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// ---- Empty state

platform::ImagePtr YQClassroomCourseMapViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("classroom-course-map-emptyData");
}

std::optional<platform::AttributedString>
YQClassroomCourseMapViewController::descriptionForEmptyDataSet(platform::ScrollView&) {
  return YQTool::attrString("点击屏幕，重新加载", Color::rgb(152, 209, 101),
                            platform::Font::system(17));
}

void YQClassroomCourseMapViewController::emptyDataSetDidTapView(platform::ScrollView&,
                                                                platform::View&) {
  // Taking the delegate away stops further taps from starting more loads while this one runs.
  // reloadData puts it back if the answer brings no courses.
  collectionView()->setEmptyDataSetDelegate(nullptr);
  reloadBabyCourse();
}
