/*
 * Runs a book search as the user types and lists the names found. A text change records the
 * keyword and sends a request; its answer comes back through answered, which drops outdated ones,
 * updates the rows or the placeholder flag, and reloads the table. The table callbacks then read
 * the stored rows, and a tap reports the chosen one before the screen is popped. The table is
 * built in viewDidLoad, which has to run before an answer can be shown.
 */
#include "publish/YQRelateBookViewController.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "service/YQBooksApi.h"

namespace {
constexpr const char* kCellIdentifier = "YQRelateBookCell";
}

YQRelateBookViewController::YQRelateBookViewController() { setTitle("相关书籍"); }

YQRelateBookViewController::~YQRelateBookViewController() = default;

// Built on first use rather than in the constructor, because shared_from_this works only once a
// shared_ptr owns the controller.
const std::shared_ptr<platform::SearchBar>& YQRelateBookViewController::searchBar() {
  if (!searchBar_) {
    searchBar_ = std::make_shared<platform::SearchBar>();
    searchBar_->setSearchBarStyle(platform::SearchBarStyle::Minimal);
    searchBar_->setPlaceholder("输入书籍名称");
    searchBar_->setDelegate(
        std::static_pointer_cast<YQRelateBookViewController>(shared_from_this()));
  }
  return searchBar_;
}

const std::shared_ptr<platform::View>& YQRelateBookViewController::tableHeaderView() {
  if (!tableHeaderView_) {
    // The header is 60 high and the bar 34, centred, which leaves 13 above and below; on a screen
    // 375 wide the bar is 335 wide.
    tableHeaderView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, 60});
    tableHeaderView_->setBackgroundColor(yq_backgroundColor());
    auto bar = searchBar();
    // The bar joins the header before its constraints are made, since they refer to the header as
    // its parent.
    tableHeaderView_->addSubview(bar);
    bar->makeConstraints([&](platform::ConstraintMaker& make) {
      make.centerY().equalTo(tableHeaderView_);
      make.left().equalTo(tableHeaderView_).offset(20);
      make.right().equalTo(tableHeaderView_).offset(-20);
      make.height().equalTo(34);
    });
  }
  return tableHeaderView_;
}

void YQRelateBookViewController::viewDidLoad() {
  setTitle("相关书籍");
  auto self = std::static_pointer_cast<YQRelateBookViewController>(shared_from_this());
  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setEmptyDataSetSource(self);
  tableView_->setEmptyDataSetDelegate(self);
  tableView_->registerCellFactory(kCellIdentifier, [] {
    auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                          kCellIdentifier);
    cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    auto label = cell->textLabel();
    // Font, line count and wrap mode must match the measuring label in heightForRowAtIndexPath; if
    // they differ, the row height no longer fits the text.
    label->setFont(platform::Font::system(17));
    label->setTextColor(yq_titleColor());
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::CharWrap);
    return cell;
  });
  tableView_->setTableHeaderView(tableHeaderView());
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView_);
}

int YQRelateBookViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(books_.size());
}

platform::TableViewCellPtr YQRelateBookViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  const auto& book = books_[indexPath.row()];
  // The rows are JSON as the service sent it. The key is checked first because reading a missing
  // key of a const object is undefined, and the type because get would throw on a non-string; such
  // a row shows an empty name.
  cell->textLabel()->setText(book.contains("bookname") && book["bookname"].is_string()
                                 ? book["bookname"].get<std::string>()
                                 : std::string());
  return cell;
}

std::optional<double> YQRelateBookViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& indexPath) {
  // A name that wraps gets the height of its lines, never less than one line's row of 59.
  const auto& book = books_[indexPath.row()];
  if (!book.contains("bookname") || !book["bookname"].is_string()) return 59;
  // A throwaway label set up like the cell's does the measuring, so no cell is needed to know a
  // row's height.
  platform::Label measure;
  measure.setFont(platform::Font::system(17));
  measure.setNumberOfLines(0);
  measure.setLineBreakMode(platform::LineBreakMode::CharWrap);
  measure.setText(book["bookname"].get<std::string>());
  // The text label's width beside the disclosure indicator.
  const double width = platform::Display::main().size().width - 15 - 48;
  // The 35 added is room around the text. On a screen 375 wide the text is measured at 312; a text
  // height of 20 gives 55, raised to 59, while 40 gives 75.
  const double height = measure.sizeThatFits({width, 10000}).height + 15 + 20;
  return std::max(59.0, height);
}

void YQRelateBookViewController::didSelectRowAtIndexPath(platform::TableView&,
                                                         const platform::IndexPath& indexPath) {
  if (indexPath.row() >= static_cast<int>(books_.size())) return;
  // A copy, so the listener's book stays valid even if books_ is replaced while it is being told.
  const auto book = books_[indexPath.row()];
  // With no delegate left the choice is told to nobody, but the screen still goes back.
  if (auto listener = delegate()) listener->relateBookViewController(*this, book);
  if (auto nav = navigationController()) nav->popViewController(true);
}

void YQRelateBookViewController::searchBarTextDidChange(platform::SearchBar&,
                                                        const std::string& text) {
  // Trimming serves this test only: blank text sends nothing and leaves the rows as they are,
  // while other text is sent exactly as typed.
  if (YQTool::isEmptyString(YQTool::trimString(text))) return;
  if (!booksApi_) booksApi_ = std::make_shared<YQBooksApi>();
  // Set before the request goes out, so that its answer finds its own keyword here however soon it
  // comes.
  latestKeyword_ = text;
  // A weak pointer keeps a pending request from holding the screen alive after it was popped; its
  // answer is then ignored.
  std::weak_ptr<YQRelateBookViewController> weak =
      std::static_pointer_cast<YQRelateBookViewController>(shared_from_this());
  booksApi_->getBooksWithKeyword(text, [weak, text](nlohmann::json answer) {
    if (auto self = weak.lock()) self->answered(text, answer);
  });
}

void YQRelateBookViewController::answered(const std::string& keyword,
                                          const nlohmann::json& answer) {
  // An earlier search that answers late would put back books of a text no longer typed.
  if (keyword != latestKeyword_) return;
  // Anything but a non-empty array, such as null or an object, counts as no book found.
  if (answer.is_array() && !answer.empty()) {
    books_.assign(answer.begin(), answer.end());
    showsPlaceholder_ = false;
  } else {
    showsPlaceholder_ = true;
  }
  tableView_->reloadData();
}

// Sends no search, as each text change has already done so; it only puts the keyboard away.
void YQRelateBookViewController::searchBarSearchButtonClicked(platform::SearchBar& bar) {
  bar.resignFirstResponder();
  view()->endEditing(true);
}

// Supplies the words alone; whether they appear is decided by emptyDataSetShouldDisplay.
std::optional<platform::AttributedString> YQRelateBookViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  platform::TextAttributes look;
  look.font = platform::Font::system(17);
  look.foregroundColor = yq_titleColor();
  return platform::AttributedString("未找到相关数据", look);
}
