/*
 * Lists the children in a table with one extra row at the end that opens the edit page. A load
 * fills the list, passes it to the global config and chooses the child to mark, and two
 * notifications from the edit page start the load again. Tapping a child and tapping the back item
 * end in the same step, which reports the marked child to the delegate and pops the page.
 */
#include "classroom/YQClassroomSelectBabyViewController.h"

#include "account/YQBabyEditViewController.h"
#include "classroom/YQClassroomChangeBabyCell.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "records/YQBabyModel.h"
#include "service/YQBabyApi.h"

YQClassroomSelectBabyViewController::YQClassroomSelectBabyViewController() = default;

YQClassroomSelectBabyViewController::~YQClassroomSelectBabyViewController() {
  // The observers added in viewDidLoad hold a bare pointer to this page, so they must go before
  // the page does.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

const std::shared_ptr<platform::TableView>& YQClassroomSelectBabyViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    // Needs a shared owner, so the table cannot be built from the constructor; it is made at the
    // first call.
    auto self = std::static_pointer_cast<YQClassroomSelectBabyViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    tableView_->setBackgroundColor(yq_backgroundColor());
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    tableView_->registerCellClass<YQClassroomChangeBabyCell>(
        YQClassroomChangeBabyCell::reuseIdentifier());
  }
  return tableView_;
}

const std::shared_ptr<platform::BarButtonItem>& YQClassroomSelectBabyViewController::backItem() {
  if (!backItem_) {
    // The page owns the item and the item keeps this handler, so a strong pointer here would keep
    // both alive for good.
    std::weak_ptr<YQClassroomSelectBabyViewController> weak =
        std::static_pointer_cast<YQClassroomSelectBabyViewController>(shared_from_this());
    backItem_ = platform::BarButtonItem::withImage(platform::Image::named("navigation-back"),
                                                   platform::BarButtonItemStyle::Plain,
                                                   [weak](platform::BarButtonItem&) {
                                                     if (auto self = weak.lock())
                                                       self->backAction();
                                                   });
  }
  return backItem_;
}

void YQClassroomSelectBabyViewController::viewDidLoad() {
  setTitle("切换宝宝");
  navigationItem()->setLeftBarButtonItem(backItem());
  auto root = view();
  root->addSubview(tableView());
  tableView()->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  loadBabies();
  auto reload = [this](const platform::Notification&) { loadBabies(); };
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(YQBabyEditViewController::kInfoChangeNotification, this, reload);
  center.addObserver(YQBabyEditViewController::kAddNotification, this, reload);
}

void YQClassroomSelectBabyViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQClassroomSelectBabyViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQClassroomSelectBabyViewController::loadBabies() {
  if (!babyApi_) babyApi_ = std::make_unique<YQBabyApi>();
  // The answer may come after the page is gone; the handler then finds no page and does nothing.
  std::weak_ptr<YQClassroomSelectBabyViewController> weak =
      std::static_pointer_cast<YQClassroomSelectBabyViewController>(shared_from_this());
  babyApi_->getAllBabies([weak](std::optional<YQBabyApi::Babies> babies) {
    auto self = weak.lock();
    if (!self) return;
    // A failed load gives no value and empties the list shown here, leaving just the add row,
    // while the global config keeps the children it had.
    self->babies_ = babies;
    if (babies) YQGlobalConfig::setBabies(*babies);
    // Asked after the new list is stored. If no child is current, the first of the list is marked;
    // with no children either, the mark stays null.
    self->selectedBaby_ = YQGlobalConfig::getCurrentBaby();
    if (!self->selectedBaby_ && self->babyCount() > 0) self->selectedBaby_ = self->babies_->front();
    self->tableView()->reloadData();
  });
}

void YQClassroomSelectBabyViewController::backAction() {
  if (auto owner = delegate.lock()) {
    // The delegate is told before the pop, and gets null when no child is marked.
    owner->classroomSelectBabyViewControllerDidSelectedBaby(*this, selectedBaby_);
  }
  if (auto nav = navigationController()) nav->popViewController(true);
}

int YQClassroomSelectBabyViewController::babyCount() const {
  // A list that never loaded and an empty one both count as 0, so a count above 0 proves that
  // babies_ holds a value.
  return babies_ ? static_cast<int>(babies_->size()) : 0;
}

int YQClassroomSelectBabyViewController::numberOfRowsInSection(platform::TableView&, int) {
  // Three children give four rows: 0 to 2 are the children and 3 is the add row. With no children,
  // row 0 is the add row.
  return babyCount() + 1;
}

platform::TableViewCellPtr YQClassroomSelectBabyViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = std::static_pointer_cast<YQClassroomChangeBabyCell>(
      table.dequeueReusableCell(YQClassroomChangeBabyCell::reuseIdentifier(), path));
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // A reused cell may still carry the mark of its former row, so it is cleared before the test
  // below.
  cell->setSelectedBaby(false);
  // The add row lies one past the last child and is passed to the cell as null.
  auto baby = path.row() < babyCount() ? (*babies_)[path.row()] : nullptr;
  cell->updateWithBabyModel(baby);
  // Compared by id, since the current child comes from the global config and need not be the same
  // object as the one in the list.
  if (baby && selectedBaby_ && baby->baby_id == selectedBaby_->baby_id) {
    cell->setSelectedBaby(true);
  }
  return cell;
}

void YQClassroomSelectBabyViewController::didSelectRowAtIndexPath(platform::TableView&,
                                                                  const platform::IndexPath& path) {
  if (path.row() < babyCount()) {
    // The mark moves first because backAction reports whatever is marked.
    selectedBaby_ = (*babies_)[path.row()];
    backAction();
    return;
  }
  // Reached from the add row alone. The null argument means no existing child is handed to the
  // edit page.
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<YQBabyEditViewController>(nullptr), true);
  }
}
