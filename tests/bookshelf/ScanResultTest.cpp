/*
 * Checks the screen that lists the books of a scan, its row cell, and the view model that looks
 * books up and adds them. Most tests hand the rows straight to the screen, so the scans that the
 * service records are the lookups repeated after an add. A successful add shows a message, posts
 * the bookshelf notification and asks again by scan type and result id, and the new answer
 * replaces the rows. Tests therefore prepare the service's second view of the books before they
 * tap anything.
 */
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQBookshelfGroupBooksViewController.h"
#include "bookshelf/YQBookshelfViewController.h"
#include "bookshelf/YQScanBookResultCell.h"
#include "bookshelf/YQScanBookResultViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

using nlohmann::json;

namespace {

// Holds one screen on its own fixture and counts the bookshelf notifications posted while it
// lives.
struct ResultScreen {
  ScanFixture f;
  std::shared_ptr<YQScanBookResultViewController> screen;
  int bookshelfUpdates = 0;

  ResultScreen() {
    platform::NotificationCenter::defaultCenter().addObserver(
        YQBookshelfViewController::kBookshelfUpdatedNotification, this,
        [this](const platform::Notification&) { ++bookshelfUpdates; });
  }
  // The observer captures this object, so it is removed before the members go; the fixture's
  // teardown still runs queued work afterwards.
  ~ResultScreen() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

  // The fields are filled in before the push, so the screen finds its rows and its lookup key when
  // it loads.
  void open(const json& items, int scanType = 0, const std::string& resultId = "978") {
    screen = std::make_shared<YQScanBookResultViewController>();
    for (const auto& item : items) screen->books.push_back(YQBookOfBookshelfModel::fromJSON(item));
    screen->scanType = scanType;
    screen->resultId = resultId;
    f.nav->pushViewController(screen, false);
    f.settle();
  }
  // The index counts the visible cells. It gives null past the last of them or for a cell of
  // another type.
  std::shared_ptr<YQScanBookResultCell> row(int index) {
    auto cells = screen->tableView()->visibleCells();
    if (index >= static_cast<int>(cells.size())) return nullptr;
    return std::dynamic_pointer_cast<YQScanBookResultCell>(cells[index]);
  }
  // Each row's button: its title, or "-" when hidden.
  std::vector<std::string> buttons() {
    std::vector<std::string> out;
    for (const auto& cell : screen->tableView()->visibleCells()) {
      auto typed = std::dynamic_pointer_cast<YQScanBookResultCell>(cell);
      out.push_back(typed->button()->isHidden() ? "-" : typed->button()->title().value_or(""));
    }
    return out;
  }
  // Compares the item itself and not its title, so only the screen's own add item counts.
  bool hasAddItem() { return screen->navigationItem()->rightBarButtonItem() == screen->addItem(); }
  void tapButton(int index) {
    // A failed assertion here leaves only this helper; the calling test goes on with its next
    // line.
    ASSERT_TRUE(row(index));
    ASSERT_TRUE(f.driver.tap(row(index)->button()));
    f.settle();
    // Past the message overlay, which takes the touches while it shows.
    f.driver.advance(2);
  }
};

// The member number sets the name and the ISBN id, while the goods id is shared: group(1, "0") and
// group(2, "0") are two books of goods 90. Passing another goods id puts a row into a different
// group.
json group(int member, const std::string& added, int goods = 90) {
  return scanBook(member, {{"goods_id", std::to_string(goods)},
                           {"goods_name", "Member " + std::to_string(member)},
                           {"is_group", 1},
                           {"is_added", added}});
}

TEST(ScanResultTest, OneNewGroupIsAddedWholeFromTheNavigationBar) {
  ResultScreen r;
  const json rows = json::array({group(1, "0"), group(2, "0"), group(3, "0")});
  // The rows start as not added and only this answer marks them as added, so the changed buttons
  // further down prove that the screen took over the repeated lookup.
  r.f.answerScan("channel_id=6", json::array({group(1, "1"), group(2, "1"), group(3, "1")}));
  r.open(rows, 1, "6");
  EXPECT_TRUE(r.screen->isAllGroup());
  EXPECT_TRUE(r.hasAddItem());
  EXPECT_EQ(r.screen->addItem()->title(), "一键添加到书架");
  EXPECT_EQ(r.buttons(), (std::vector<std::string>{"-", "-", "-"}));

  ASSERT_TRUE(r.f.driver.tap("一键添加到书架"));
  r.f.settle();
  // Three rows share goods 90, and the group is added by one request, not by one for each row.
  EXPECT_EQ(r.f.adds(), (std::vector<std::string>{"90"}));
  EXPECT_EQ(r.bookshelfUpdates, 1);
  EXPECT_EQ(r.f.driver.messages().texts(), (std::vector<std::string>{"已成功添加到书架"}));
  // The lookup runs again and the rows now open the group.
  EXPECT_EQ(r.f.scans(), (std::vector<std::string>{"channel_id=6"}));
  EXPECT_EQ(r.buttons(), (std::vector<std::string>{"查看内容", "查看内容", "查看内容"}));
  EXPECT_FALSE(r.screen->navigationItem()->rightBarButtonItem());
}

TEST(ScanResultTest, TheGroupCheckNeedsOneGroupNotYetAddedInEveryRow) {
  struct Case {
    json rows;
    bool allGroup;
  };
  const std::vector<Case> cases = {
      {json::array({group(1, "0")}), true},
      {json::array({group(1, "0"), group(2, "0")}), true},
      // Another goods, or a row of the goods that is no group, ends the check.
      {json::array({group(1, "0"), group(2, "0", 91)}), false},
      {json::array({group(1, "0"), scanBook(2, {{"goods_id", "90"}})}), false},
      {json::array({scanBook(1), group(2, "0")}), false},
      {json::array({group(1, "1"), group(2, "1")}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.dump());
    // Every case gets a new screen and service, so that nothing carries over from the case before.
    ResultScreen r;
    r.open(c.rows);
    EXPECT_EQ(r.hasAddItem(), c.allGroup);
    EXPECT_EQ(r.screen->isAllGroup(), c.allGroup);
    // Rows of a new group keep no button only while the screen adds the group.
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      // For the rows of goods 90 and 91 both are new group rows, but the screen offers no common
      // add, so both keep their buttons. With goods 90 alone the same rows lose them. Rows already
      // added have a button in either case.
      const bool newGroupRow = c.rows[i]["is_group"] == 1 && c.rows[i]["is_added"] != "1";
      EXPECT_EQ(r.row(static_cast<int>(i))->button()->isHidden(), newGroupRow && c.allGroup) << i;
    }
  }
}

TEST(ScanResultTest, EachRowButtonAddsOpensTheBookOrOpensTheGroup) {
  ResultScreen r;
  // This is the state after the first row's add: book 1 has become added, and the other two rows
  // stay as they were, so only the first button changes.
  r.f.answerScan("isbn=978", json::array({scanBook(1, {{"is_added", "1"}}),
                                          scanBook(2, {{"is_added", "1"}}), group(3, "1", 95)}));
  r.f.answerGroupBooks("95", json::array({scanBook(7), scanBook(8)}));
  r.open(json::array({scanBook(1), scanBook(2, {{"is_added", "1"}}), group(3, "1", 95)}));
  EXPECT_FALSE(r.hasAddItem());
  EXPECT_EQ(r.buttons(), (std::vector<std::string>{"添加到书架", "查看内容", "查看内容"}));
  EXPECT_EQ(r.row(0)->button()->backgroundColor(), platform::Color::rgb(0xE9, 0x4D, 0x4D));
  EXPECT_EQ(r.row(1)->button()->backgroundColor(), platform::Color::rgb(0x1F, 0x78, 0xC1));

  r.tapButton(0);
  EXPECT_EQ(r.f.adds(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(r.buttons(), (std::vector<std::string>{"查看内容", "查看内容", "查看内容"}));

  r.tapButton(1);
  auto detail =
      std::dynamic_pointer_cast<YQBookshelfDetailViewController>(r.f.driver.visibleScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->book()->goods_id, "2");
  // The detail covers the list, so the test has to return and let the transition end before the
  // third row can be tapped.
  ASSERT_TRUE(r.f.driver.goBack());
  r.f.driver.advance(0.5);
  r.f.settle();

  r.tapButton(2);
  auto groupScreen =
      std::dynamic_pointer_cast<YQBookshelfGroupBooksViewController>(r.f.driver.visibleScreen());
  ASSERT_TRUE(groupScreen);
  EXPECT_EQ(groupScreen->bookname(), "Member 3");
  EXPECT_EQ(groupScreen->books().size(), 2u);
}

TEST(ScanResultTest, AGroupWithoutBooksSaysSo) {
  // An empty answer and a failed request must look the same to the user: the same message, and the
  // list stays on top.
  for (int status : {200, 500}) {
    ResultScreen r;
    r.f.answerGroupBooks("95", json::array(), status);
    r.open(json::array({group(3, "1", 95)}));
    r.tapButton(0);
    EXPECT_EQ(r.f.driver.messages().texts(), (std::vector<std::string>{"未查询到更多书籍"}));
    EXPECT_EQ(r.f.driver.visibleScreen(), r.screen);
  }
}

TEST(ScanResultTest, AFailedAddSaysSoAndChangesNothing) {
  ResultScreen r;
  r.f.answerAdds({500});
  r.open(json::array({scanBook(1)}));
  r.tapButton(0);
  EXPECT_EQ(r.f.driver.messages().texts(), (std::vector<std::string>{"添加失败"}));
  EXPECT_EQ(r.bookshelfUpdates, 0);
  // A failed add must not repeat the lookup, since the row would then depend on an answer that has
  // nothing to do with the failure.
  EXPECT_TRUE(r.f.scans().empty());
  EXPECT_EQ(r.buttons(), (std::vector<std::string>{"添加到书架"}));
}

TEST(ScanResultTest, TheLookupIsRepeatedByScanTypeAndEachAddGetsItsReaction) {
  struct Case {
    int scanType;
    std::vector<std::string> scans;
  };
  // Type 0 asks by ISBN, type 1 by channel, and type 2 does not ask again. The two adds give two
  // lookups for the first two types and none for the last, though the messages and notifications
  // are the same for all three.
  for (const auto& c : std::vector<Case>{
           {0, {"isbn=978", "isbn=978"}}, {1, {"channel_id=978", "channel_id=978"}}, {2, {}}}) {
    SCOPED_TRACE(c.scanType);
    ResultScreen r;
    // Book 2 is still not added in this answer, so its button still adds after the first refresh.
    // Both keys get the same books, which leaves the recorded scans as the only sign of the type
    // used.
    r.f.answerScan("isbn=978", json::array({scanBook(1, {{"is_added", "1"}}), scanBook(2)}));
    r.f.answerScan("channel_id=978", json::array({scanBook(1, {{"is_added", "1"}}), scanBook(2)}));
    r.open(json::array({scanBook(1), scanBook(2)}), c.scanType);
    r.tapButton(0);
    r.tapButton(1);
    EXPECT_EQ(r.f.adds(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(r.bookshelfUpdates, 2);
    EXPECT_EQ(r.f.driver.messages().texts(),
              (std::vector<std::string>{"已成功添加到书架", "已成功添加到书架"}));
    EXPECT_EQ(r.f.scans(), c.scans);
  }
}

TEST(ScanResultTest, NoBooksShowTheEmptyStateAndAFailedRepeatEmptiesTheList) {
  ResultScreen r;
  r.open(json::array());
  EXPECT_TRUE(r.f.driver.findText("未找到该书，暂时无法添加"));
  EXPECT_TRUE(r.f.driver.findImage("discover-scan-no-book"));
  EXPECT_FALSE(r.screen->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(r.screen->tableView()->style(), platform::TableViewStyle::Grouped);

  ResultScreen s;
  // The add itself succeeds; it is the lookup after it that fails. The row that was there must not
  // survive, and the empty state takes its place.
  s.f.answerScan("isbn=978", json::array(), 500);
  s.open(json::array({scanBook(1)}));
  EXPECT_FALSE(s.f.driver.findText("未找到该书，暂时无法添加"));
  s.tapButton(0);
  EXPECT_TRUE(s.screen->books.empty());
  EXPECT_TRUE(s.f.driver.findText("未找到该书，暂时无法添加"));
}

TEST(ScanResultTest, AReusedRowKeepsNothingOfItsGroup) {
  ScanFixture f;
  YQScanBookResultCell cell;
  // The flag is set before the model, because the button's visibility is worked out when the model
  // is applied.
  cell.setIsAllGroup(true);
  cell.updateWithModel(YQBookOfBookshelfModel::fromJSON(group(1, "0")));
  EXPECT_TRUE(cell.button()->isHidden());
  cell.prepareForReuse();
  EXPECT_FALSE(cell.isAllGroup());
  // Reuse clears the flag but leaves the button as it was. It shows again only when the next model
  // is applied, now without the flag.
  EXPECT_TRUE(cell.button()->isHidden());
  cell.updateWithModel(YQBookOfBookshelfModel::fromJSON(group(1, "0")));
  EXPECT_FALSE(cell.button()->isHidden());
  // The null removes the name from the book, and the label then gets two spaces rather than the
  // name of the row's former book.
  cell.updateWithModel(YQBookOfBookshelfModel::fromJSON(scanBook(2, {{"goods_name", nullptr}})));
  EXPECT_EQ(cell.nameLabel()->text(), "  ");
  EXPECT_EQ(cell.button()->title(), "添加到书架");
}

TEST(ScanResultTest, ThePageViewRunsWhileTheScreenShows) {
  ResultScreen r;
  r.open(json::array({scanBook(1)}));
  r.f.nav->popViewController(false);
  r.f.settle();
  const auto& events = r.f.statistics->events();
  // Only the presence of both events is checked, not their order or number. The end can be there
  // because the screen was popped above.
  EXPECT_NE(std::find(events.begin(), events.end(), "begin qrcode.addBookshelf"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "end qrcode.addBookshelf"), events.end());
}

TEST(ScanViewModelTest, EveryAnswerNotifiesAndNothingIsAskedWithoutAKey) {
  ScanFixture f;
  f.answerScan("isbn=978", json::array({scanBook(1)}));
  // The answers are used up in this order, so the third add that reaches the service is the one
  // that fails.
  f.answerAdds({200, 200, 500});
  YQScanViewModel model;
  std::vector<std::size_t> lists;
  std::vector<bool> adds;
  model.books.observe([&](const YQScanViewModel::Books& now, const YQScanViewModel::Books&) {
    lists.push_back(now.size());
  });
  model.addToBookshelfResult.observe([&](const bool& now, const bool&) { adds.push_back(now); });
  model.loadBooksWithISBN("978");
  f.settle();
  // The same key is asked a second time on purpose: observers must be told again even though the
  // list has not changed.
  model.loadBooksWithISBN("978");
  f.settle();
  model.loadBooksWithChannelId("none");
  f.settle();
  // The two lookups of the known ISBN give one book each, and the unknown channel gives an empty
  // list, which is also announced.
  EXPECT_EQ(lists, (std::vector<std::size_t>{1, 1, 0}));
  EXPECT_EQ(model.channelId(), "none");
  // Looking up by channel drops the ISBN of the earlier lookup, so only one of the two keys is set
  // at a time.
  EXPECT_FALSE(model.isbn());

  // Without an id there is neither a request nor a result: four calls leave three results and
  // three recorded adds.
  model.addToBookshelfWithBookId(std::nullopt);
  model.addToBookshelfWithBookId("1");
  f.settle();
  // Each add is settled before the next, which keeps the results in the order of the calls. Adding
  // book 1 again still sends a request and reports success a second time.
  model.addToBookshelfWithBookId("1");
  f.settle();
  model.addToBookshelfWithBookId("2");
  f.settle();
  EXPECT_EQ(adds, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(f.adds(), (std::vector<std::string>{"1", "1", "2"}));
}

}  // namespace
