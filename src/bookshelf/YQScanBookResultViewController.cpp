/*
 * Shows the books of a scan in a table and lets the user add or open them. Data runs in a loop: a
 * lookup's answer arrives through the view model's observer into `books`, reloadData chooses the
 * empty state, navigation button and rows from it, and a confirmed add repeats the lookup. The
 * callbacks made here hold the screen weakly and do nothing once it is gone. The opener must fill
 * `books`, `scanType` and `resultId` before the view loads, because viewDidLoad draws from `books`
 * at once.
 */
#include "bookshelf/YQScanBookResultViewController.h"

#include <algorithm>

#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQBookshelfGroupBooksViewController.h"
#include "bookshelf/YQBookshelfViewController.h"
#include "bookshelf/YQScanBookResultCell.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "service/YQBooksApi.h"

namespace {
// Gives null once the screen is gone, so callers test the result before using it. The cast is
// unchecked: pass only handles taken from a screen of this class.
std::shared_ptr<YQScanBookResultViewController> lockScreen(
    const std::weak_ptr<platform::ViewController>& weak) {
  return std::static_pointer_cast<YQScanBookResultViewController>(weak.lock());
}
}  // namespace

YQScanBookResultViewController::YQScanBookResultViewController() = default;
YQScanBookResultViewController::~YQScanBookResultViewController() = default;

void YQScanBookResultViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto root = view();
  // Grouped, whatever the opener might ask for.
  tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Grouped);
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->registerCellClass<YQScanBookResultCell>(YQScanBookResultCell::reuseIdentifier());
  auto self = std::static_pointer_cast<YQScanBookResultViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  root->addSubview(tableView_);
  tableView_->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  // The view model must exist before setupObservers subscribes to it. The closing reloadData then
  // draws the opener's books without a lookup.
  scanViewModel_ = std::make_shared<YQScanViewModel>();
  isAllGroup_ = false;
  setupObservers();
  reloadData();
}

void YQScanBookResultViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  // Begin and end must use the same page name, or the two calls do not form a pair.
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQScanBookResultViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // Asked again after the transition, so the bar is shown even if something hid it on the way.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void YQScanBookResultViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQScanBookResultViewController::setupObservers() {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  auto owner = shared_from_this();
  // The screen owns the view model, so a strong capture in these observers would let the screen
  // keep itself alive.
  scanViewModel_->books.observe(owner, [weak](const Books&, const Books&) {
    if (auto self = lockScreen(weak)) self->booksDidChange();
  });
  scanViewModel_->addToBookshelfResult.observe(owner, [weak](const bool& added, const bool&) {
    if (auto self = lockScreen(weak)) self->addToBookshelfDidChange(added);
  });
}

// Replaces the whole list, so row indexes from before this call no longer fit; reloadData must
// follow at once.
void YQScanBookResultViewController::booksDidChange() {
  books = scanViewModel_->books.get();
  reloadData();
}

// Needs at least one book, as front() of an empty list is undefined; reloadData makes sure of that
// and tests the first row's own flags. Goods ids 7, 7, 7 that are all groups give true, while 7,
// 7, 8 stops at the third. A single row leaves nothing to compare and gives true.
bool YQScanBookResultViewController::rowsAreOneNewGroup() const {
  const auto& first = books.front();
  // The first row of another goods, or of the goods but no group, ends the check.
  return std::all_of(books.begin() + 1, books.end(), [&](const auto& book) {
    return book->goods_id == first->goods_id && book->is_group;
  });
}

void YQScanBookResultViewController::reloadData() {
  // This method is public and can be called before viewDidLoad has made the table.
  if (!tableView_) return;
  if (books.empty()) {
    tableView_->setEmptyDataSetSource(
        std::static_pointer_cast<YQScanBookResultViewController>(shared_from_this()));
  } else {
    tableView_->setEmptyDataSetSource(nullptr);
    const auto& first = books.front();
    // `is_added` is text, not a flag: "0" is compared here and "1" in the row's action. The first
    // row alone decides whether the other rows are looked at.
    if (first->is_group && first->is_added == "0") {
      isAllGroup_ = rowsAreOneNewGroup();
      // In a mixed list the button goes away and the books are added row by row.
      navigationItem()->setRightBarButtonItem(isAllGroup_ ? addItem() : nullptr);
    } else {
      navigationItem()->setRightBarButtonItem(nullptr);
    }
  }
  tableView_->reloadData();
}

// Made once and kept, so repeated reloads put the same item back. Its action holds the screen
// weakly because the screen owns the item.
const std::shared_ptr<platform::BarButtonItem>& YQScanBookResultViewController::addItem() {
  if (!addItem_) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    addItem_ = platform::BarButtonItem::withTitle(
        "一键添加到书架", platform::BarButtonItemStyle::Plain, [weak](platform::BarButtonItem&) {
          if (auto self = lockScreen(weak)) self->addToBookshelfAction();
        });
    platform::TextAttributes attributes;
    attributes.font = platform::Font::system(17);
    attributes.foregroundColor = yq_themeColor();
    addItem_->setTitleTextAttributes(attributes, platform::ControlStateNormal);
  }
  return addItem_;
}

void YQScanBookResultViewController::addToBookshelfAction() {
  // One call adds the whole group.
  if (!books.empty()) scanViewModel_->addToBookshelfWithBookId(books.front()->goods_id);
}

int YQScanBookResultViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(books.size());
}

platform::TableViewCellPtr YQScanBookResultViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<YQScanBookResultCell>(
      table.dequeueReusableCell(YQScanBookResultCell::reuseIdentifier(), indexPath));
  // An index outside `books` gets the cell without a model or action instead of a read past the
  // end.
  if (indexPath.row() < 0 || indexPath.row() >= static_cast<int>(books.size())) return cell;
  auto book = books[indexPath.row()];
  // Set before the model, so the flag is already in place when the cell fills itself.
  cell->setIsAllGroup(isAllGroup_);
  cell->updateWithModel(book);
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // The closure keeps the book, not its index, so a tap still acts on the book the row was drawn
  // from after `books` is replaced. The book's flags are read at the tap: "1" and a group fetches
  // the group's books, "1" alone opens the detail screen, anything else adds it.
  cell->setDetailAction([weak, book] {
    auto self = lockScreen(weak);
    if (!self) return;
    if (book->is_added == "1" && book->is_group) {
      self->loadBooksWithGoods(book);
    } else if (book->is_added == "1") {
      self->displayArticleController(book);
    } else {
      self->addToBookshelf(book->goods_id);
    }
  });
  return cell;
}

// Returns without a result; the outcome comes later through the observer, to
// addToBookshelfDidChange.
void YQScanBookResultViewController::addToBookshelf(const std::optional<std::string>& goodsId) {
  scanViewModel_->addToBookshelfWithBookId(goodsId);
}

void YQScanBookResultViewController::displayArticleController(
    const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<YQBookshelfDetailViewController>(book), true);
  }
}

void YQScanBookResultViewController::loadBooksWithGoods(
    const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  // Made at the first group opened and then reused for later ones.
  if (!groupApi_) groupApi_ = std::make_unique<YQBooksApi>();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  auto name = book->goods_name;
  groupApi_->getBooksWithGoodsId(book->goods_id, [weak, name](YQBooksApi::Books list) {
    auto self = lockScreen(weak);
    if (!self) return;
    // A null list and an empty one end alike, in the message below.
    if (list && !list->empty()) {
      self->displayGroupController(*list, name);
    } else {
      YQTool::showMessage("未查询到更多书籍");
    }
  });
}

void YQScanBookResultViewController::displayGroupController(
    const Books& list, const std::optional<std::string>& goodsName) {
  YQBookshelfGroupBooksViewController::presentGroup(shared_from_this(), goodsName, list);
}

// A failed add shows a message and leaves the rows as they are. A confirmed one tells the rest of
// the app first and then asks for fresh records, since the rows are drawn from what the last
// lookup brought.
void YQScanBookResultViewController::addToBookshelfDidChange(bool added) {
  if (!added) {
    YQTool::showMessage("添加失败");
    return;
  }
  platform::NotificationCenter::defaultCenter().post(
      YQBookshelfViewController::kBookshelfUpdatedNotification);
  YQTool::showCompleteMessage("已成功添加到书架", nullptr);
  loadBookInfo();
}

// Without an id, or with a type other than 0 and 1, nothing is asked and the rows stay as drawn.
// The answer reaches the table through booksDidChange.
void YQScanBookResultViewController::loadBookInfo() {
  if (!resultId) return;
  if (scanType == 0) {
    scanViewModel_->loadBooksWithISBN(*resultId);
  } else if (scanType == 1) {
    scanViewModel_->loadBooksWithChannelId(*resultId);
  }
}

platform::ImagePtr YQScanBookResultViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("discover-scan-no-book");
}

std::optional<platform::AttributedString> YQScanBookResultViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(20);
  attributes.foregroundColor = platform::Color::rgb(0x7D, 0x7E, 0x80);
  return platform::AttributedString("未找到该书，暂时无法添加", attributes);
}
