/*
 * Lists a book's courses in one full-size table and pushes the course page of a tapped row. The
 * table is created on the first tableView() call with the controller as data source and delegate,
 * and it reads courses_ whenever it asks for counts or cells. Replacing the list therefore takes
 * no more than swapping the vector and reloading.
 */
#include "bookshelf/YQBookshelfCoursesViewController.h"

#include "bookshelf/YQBookshelfCourseCell.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationController.h"

YQBookshelfCoursesViewController::YQBookshelfCoursesViewController(Courses courses)
    : courses_(std::move(courses)) {}

void YQBookshelfCoursesViewController::setCourses(Courses courses) {
  courses_ = std::move(courses);
  // Without a table there is nothing to refresh: one built later reads the new list anyway.
  if (tableView_) tableView_->reloadData();
}

const std::shared_ptr<platform::TableView>& YQBookshelfCoursesViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->registerCellClass<YQBookshelfCourseCell>(YQBookshelfCourseCell::reuseIdentifier());
    // No separators below the last row.
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    // This needs a shared_ptr that already owns the controller, so tableView() cannot be used
    // during construction.
    auto self = std::static_pointer_cast<YQBookshelfCoursesViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
  }
  return tableView_;
}

void YQBookshelfCoursesViewController::viewDidLoad() {
  setTitle("学课程");
  auto root = view();
  auto table = tableView();
  root->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
}

void YQBookshelfCoursesViewController::viewWillAppear(bool) {
  // The bar belongs to the navigation controller and is shared with its other screens, so it is
  // asked for again on each appearance.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBookshelfCoursesViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

int YQBookshelfCoursesViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(courses_.size());
}

platform::TableViewCellPtr YQBookshelfCoursesViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<YQBookshelfCourseCell>(
      table.dequeueReusableCell(YQBookshelfCourseCell::reuseIdentifier(), indexPath));
  // A row outside the list returns the dequeued cell unfilled.
  if (indexPath.row() < static_cast<int>(courses_.size()))
    cell->setCourse(courses_[indexPath.row()]);
  return cell;
}

void YQBookshelfCoursesViewController::didSelectRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row() >= static_cast<int>(courses_.size())) return;
  // A course without an id still opens the page, with an empty id.
  auto page = std::make_shared<YQClassroomCoursePageViewController>(
      courses_[indexPath.row()]->course_id.value_or(""),
      YQClassroomCoursePageViewController::FromBookshelf);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}
