/*
 * Runs the message list against a fake service and checks paging, deleting, clearing, the
 * placeholder, row layout and the screens that rows open. A test first registers the pages the
 * service will give, keyed by the offset asked for, then opens the screen and drives it through
 * the footer, refresh, swipes and taps. Each page carries the cursor for the next request, "-1"
 * meaning the end, and the view model keeps that cursor along with the rows. Results are read from
 * the view model, the table and the requests the service recorded. Answers must be in place before
 * the action that asks for them, and a later answer for the same offset replaces the earlier one.
 */
#include <gtest/gtest.h>

#include "ListFixture.h"
#include "community/YQMessageLikeCell.h"
#include "community/YQMessageListViewController.h"
#include "community/YQMessageMediaCell.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "service/YQMessageApi.h"

using nlohmann::json;

namespace {
constexpr const char* kMessages = ListFixture::kMessages;

// Builds one record whose fields follow from its id, so rows can be told apart by text: id 1 gives
// "Sender 1" and content id "5001". Two calls with the same arguments give equal records, which
// the duplicate test relies on.
json message(int id, const std::string& type = "1", const std::string& contentType = "1",
             const json& changes = json::object()) {
  json item = {{"message_id", std::to_string(id)},
               {"message_type", type},
               {"content_id", std::to_string(5000 + id)},
               {"content_type", contentType},
               {"cover_thumb", "http://127.0.0.1:1/cover.png"},
               {"created_at", "2026-12-01 20:00"},
               {"user_id", "2002"},
               {"user_name", "Sender " + std::to_string(id)},
               {"avatar_thumb", "http://127.0.0.1:1/avatar.png"},
               {"summary", "Text of record " + std::to_string(id)},
               {"content", "Comment " + std::to_string(id)}};
  // A merge patch overwrites the keys it names and keeps the others; a null value in it would
  // remove the key.
  item.merge_patch(changes);
  return item;
}

// Both ends are included, so messages(1, 10) gives ten records.
std::vector<json> messages(int first, int last) {
  std::vector<json> out;
  for (int id = first; id <= last; ++id) out.push_back(message(id));
  return out;
}

struct MessageWorld : ListFixture {
  std::shared_ptr<YQMessageListViewController> screen;

  explicit MessageWorld(platform::Size size = {375, 667}) : ListFixture(size) {}

  // The first page is asked for as the screen comes up, so its answer has to be registered before
  // this call.
  std::shared_ptr<YQMessageListViewController> open() {
    screen = std::make_shared<YQMessageListViewController>();
    push(screen);
    return screen;
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    // Reads the view model and not the cells, so rows out of sight count too. A record without an
    // id becomes "?" and shows up as a mismatch.
    for (const auto& m : screen->viewModel()->messages.get())
      out.push_back(m->messageId.value_or("?"));
    return out;
  }
  bool showsClear() { return screen->navigationItem()->rightBarButtonItem() != nullptr; }
  bool showsPlaceholder() { return screen->tableView()->isEmptyDataSetVisible(); }
  // Starts the footer as a pull at the end of the list would, then waits for the outcome, so the
  // caller sees the list with the new page applied or refused.
  void pullUp() {
    screen->loadMoreFooter()->beginRefreshing();
    settle();
  }
  platform::TableViewCellPtr cell(int row) {
    auto path = platform::IndexPath::forRow(row, 0);
    // The row is brought into view first, since a table keeps cells for the rows on screen; this
    // also makes the row go through layout.
    screen->tableView()->scrollToRowAtIndexPath(path, platform::ScrollPosition::Top, false);
    driver.settle();
    return screen->tableView()->cellForRowAtIndexPath(path);
  }
};

// The ids as text, to compare with ids(); both ends are included.
std::vector<std::string> messageRange(int first, int last) {
  std::vector<std::string> out;
  for (int id = first; id <= last; ++id) out.push_back(std::to_string(id));
  return out;
}

TEST(YQMessageListViewController, PagesUntilTheEndAndSendsNothingMoreThere) {
  MessageWorld world;
  // The cursor goes from "0" to "10" and then to "-1". The first page is asked for with "0" and
  // brings ten rows, the second with "10" and brings two, which makes twelve.
  world.answerPage(kMessages, "0", page(messages(1, 10), "10"));
  world.answerPage(kMessages, "10", page(messages(11, 12), "-1"));
  auto screen = world.open();
  EXPECT_EQ(screen->title(), "消息");
  EXPECT_EQ(world.ids(), messageRange(1, 10));
  EXPECT_TRUE(world.showsClear());
  EXPECT_FALSE(world.showsPlaceholder());
  EXPECT_EQ(world.statistics->events(), std::vector<std::string>({"begin message.home"}));

  world.pullUp();
  EXPECT_EQ(world.ids(), messageRange(1, 12));
  EXPECT_EQ(screen->viewModel()->index(), "-1");
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 12);

  // After the last page a pull-up only stops the footer.
  world.pullUp();
  // Two pull-ups were made but the second left no request, because the cursor already stood at
  // "-1".
  EXPECT_EQ(world.askedOffsets(kMessages), std::vector<std::string>({"0", "10"}));
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());

  // A pull-to-refresh starts again from the first page.
  world.answerPage(kMessages, "0", page(messages(20, 21), "-1"));
  screen->refreshMessages();
  world.settle();
  EXPECT_EQ(world.ids(), messageRange(20, 21));
  EXPECT_FALSE(screen->refreshControl()->isRefreshing());
}

// Rows of every kind lay out to one settled size: no "ambiguous layout" warning at each open.
TEST(YQMessageListViewController, RowsOfEveryKindLayOutWithoutAmbiguity) {
  MessageWorld world;
  std::vector<std::string> warnings;
  platform::Log::setSink([&](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Warning) warnings.push_back(line);
  });
  // The four records differ in message type, content type and length of text; the 300 characters
  // in the last make its text far longer than the others'.
  world.answerPage(kMessages, "0",
                   page({message(1), message(2, "2"), message(3, "1", "2"),
                         message(4, "1", "1", {{"content", std::string(300, 'x')}})},
                        "-1"));
  auto screen = world.open();
  ASSERT_EQ(world.ids(), messageRange(1, 4));
  for (int row = 0; row < 4; ++row) ASSERT_TRUE(world.cell(row));
  for (const auto& line : warnings) {
    // Other warnings may occur; a line fails the test when it speaks of an ambiguous layout.
    EXPECT_EQ(line.find("ambiguous layout"), std::string::npos) << line;
  }
}

// Rows reused for another kind as the list scrolls settle one layout whatever they showed
// before: a badge without an image (an unknown type after a reuse) included.
TEST(YQMessageListViewController, ReusedRowsLayOutWithoutAmbiguityAsTheListScrolls) {
  MessageWorld world;
  std::vector<std::string> warnings;
  platform::Log::setSink([&](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Warning) warnings.push_back(line);
  });
  const std::vector<std::string> contentTypes = {"1", "2", "3", "4", "5", "7"};
  std::vector<json> items;
  for (int id = 1; id <= 30; ++id) {
    // The index steps backwards through the six content types: id 1 gives 5 % 6 = 5, so "7", id 2
    // gives 10 % 6 = 4, so "5", and id 6 gives 0, so "1". Every third record has message type "2",
    // and those fall on content types "4" and "1" in turn.
    items.push_back(message(id, id % 3 == 0 ? "2" : "1",
                            contentTypes[static_cast<std::size_t>(id * 5) % contentTypes.size()]));
  }
  world.answerPage(kMessages, "0", page(items, "-1"));
  world.open();
  ASSERT_EQ(world.ids().size(), 30u);
  // Long jumps up and down make the table hand cells from one kind of row to another. Row 0 holds
  // id 1 with content type "7" and comes back at the end, after rows of other kinds have used the
  // cells.
  for (const int row : {29, 0, 17, 3, 29, 11, 0}) ASSERT_TRUE(world.cell(row)) << row;
  for (const auto& line : warnings) {
    EXPECT_EQ(line.find("ambiguous layout"), std::string::npos) << line;
  }
  // The sink writes into the local vector above, so it is taken out before that vector goes away.
  platform::Log::setSink(nullptr);
}

// The two failures differ in the cursor. An answer with status 400 puts it back to "0", so the
// next pull-up starts over, while an unreachable service leaves it at "2", so the same page is
// asked for again. The rows stay in both cases.
TEST(YQMessageListViewController, ARefusedPageResetsTheCursorAndATransportFailureKeepsIt) {
  MessageWorld world;
  world.answerPage(kMessages, "0", page(messages(1, 10), "10"));
  world.answerPage(kMessages, "10", json::object(), 400);
  auto screen = world.open();
  world.pullUp();
  EXPECT_EQ(world.ids(), messageRange(1, 10)) << "a refused page changes no row";
  EXPECT_EQ(screen->viewModel()->index(), "0");
  // The next load-more asks for the first page, which replaces the list.
  world.answerPage(kMessages, "0", page(messages(30, 31), "2"));
  world.pullUp();
  EXPECT_EQ(world.ids(), messageRange(30, 31));
  EXPECT_EQ(screen->viewModel()->index(), "2");

  // From here on requests get no answer at all, unlike the 400 above.
  world.service.stop();
  world.pullUp();
  EXPECT_EQ(world.ids(), messageRange(30, 31));
  EXPECT_EQ(screen->viewModel()->index(), "2") << "the cursor stays for the next try";
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
}

// A load-more is on its way when a refresh overtakes it. Had the late page been applied, the ids
// 11 to 20 would follow 40 and 41 and the cursor would be "20" and not "2".
TEST(YQMessageListViewController, APageAskedBeforeTheLatestRefreshOnlyStopsTheSpinners) {
  MessageWorld world;
  world.answerPage(kMessages, "0", page(messages(1, 10), "10"));
  world.answerPage(kMessages, "10", page(messages(11, 20), "20"));
  auto screen = world.open();
  // The answer for offset "10" waits until release() is called, which lets the test choose the
  // order in which the two answers arrive.
  auto release = world.holdPage(kMessages, "10");
  screen->loadMoreFooter()->beginRefreshing();
  world.driver.settle();
  world.answerPage(kMessages, "0", page(messages(40, 41), "2"));
  screen->refreshMessages();
  // Waits until the refreshed rows are in the list before the held answer is let go; otherwise the
  // late page might come first and the test would prove nothing.
  platform::MainQueue::shared().runUntil([&] { return world.ids() == messageRange(40, 41); });
  release();
  world.settle();
  EXPECT_EQ(world.ids(), messageRange(40, 41));
  EXPECT_EQ(screen->viewModel()->index(), "2");
  EXPECT_FALSE(screen->loadMoreFooter()->isRefreshing());
}

TEST(YQMessageListViewController, TheProgressOverlayShowsForPagesButNotForDeletes) {
  MessageWorld world;
  world.answerPage(kMessages, "0", page(messages(1, 2), "-1"));
  auto screen = world.open();
  auto api = screen->viewModel()->api();
  EXPECT_TRUE(api->showProgressView());
  screen->viewModel()->removeWithId(std::string("1"));
  // Read straight after the call, before anything has settled, so the overlay must be switched off
  // when the delete is sent and not when its answer comes.
  EXPECT_FALSE(api->showProgressView());
  world.settle();
}

TEST(YQMessageListViewController, ASwipeDeletesTheMessageAndEveryEntryEqualToIt) {
  MessageWorld world;
  // Message 1 is in the list twice. One swipe sends one request for its id, and both entries
  // leave, so 2 and 3 remain.
  world.answerPage(kMessages, "0", page({message(1), message(2), message(1), message(3)}, "-1"));
  auto screen = world.open();
  ASSERT_TRUE(world.driver.deleteRow("Sender 1"));
  world.settle();
  EXPECT_EQ(world.ids(), std::vector<std::string>({"2", "3"}));
  const auto deletes = world.service.requests("DELETE", "/syw/v2/user/messages/1");
  EXPECT_EQ(deletes.size(), 1u);
  // This is the fixture's list of notices shown to the user, not the free function of the same
  // name that builds records.
  EXPECT_TRUE(world.messages().empty());

  // A failed delete keeps the row.
  world.service.on("DELETE", "/syw/v2/user/messages/[^/]+",
                   platform::testing::FakeAnswer::empty(500));
  ASSERT_TRUE(world.driver.deleteRow("Sender 2"));
  world.settle();
  EXPECT_EQ(world.ids(), std::vector<std::string>({"2", "3"}));
  EXPECT_EQ(world.messages(), std::vector<std::string>({"删除失败！"}));
}

// Emptying the list by deleting must end in the same state as an empty answer: the placeholder
// appears and the Clear button goes.
TEST(YQMessageListViewController, DeletingTheLastMessageShowsThePlaceholderWithoutClear) {
  MessageWorld world;
  world.answerPage(kMessages, "0", page({message(1)}, "-1"));
  auto screen = world.open();
  ASSERT_TRUE(world.driver.deleteRow("Sender 1"));
  world.settle();
  EXPECT_TRUE(world.ids().empty());
  EXPECT_TRUE(world.showsPlaceholder());
  EXPECT_FALSE(world.showsClear());
}

TEST(YQMessageListViewController, ClearDeletesAllAtOnceAndAFailureChangesNothing) {
  MessageWorld world;
  world.answerPage(kMessages, "0", page(messages(1, 3), "-1"));
  auto screen = world.open();
  // The path has no id at the end: clearing is one request for the whole list, not one for each
  // row.
  world.service.on("DELETE", "/syw/v2/user/messages", platform::testing::FakeAnswer::empty(500));
  ASSERT_TRUE(world.driver.tap("清空"));
  world.settle();
  EXPECT_EQ(world.ids(), messageRange(1, 3));
  EXPECT_EQ(world.messages(), std::vector<std::string>({"删除失败！"}));

  world.service.on("DELETE", "/syw/v2/user/messages",
                   platform::testing::FakeAnswer::json(json::object()));
  world.driver.advance(2);
  const auto tapped = world.driver.tap("清空");
  ASSERT_TRUE(tapped) << tapped.reason;
  world.settle();
  EXPECT_EQ(world.driver.visibleAlert(), nullptr) << "no question is asked";
  EXPECT_TRUE(world.ids().empty());
  EXPECT_TRUE(world.showsPlaceholder());
  EXPECT_FALSE(world.showsClear());
  EXPECT_EQ(world.screen->tableView()->emptyDataSetView()->titleLabel()->text(), "暂无消息");
  // One request from the refused attempt and one from the successful one, although three rows were
  // cleared.
  EXPECT_EQ(world.service.requests("DELETE", "/syw/v2/user/messages").size(), 2u);
}

TEST(YQMessageListViewController, AnEmptyFirstAnswerShowsAStillPlaceholderButNotBefore) {
  MessageWorld world;
  auto release = world.holdPage(kMessages, "0");
  world.screen = std::make_shared<YQMessageListViewController>();
  // Pushed directly and without animation, in place of open(), because the first answer is held
  // and the state before it is what the next check reads.
  world.nav->pushViewController(world.screen, false);
  world.driver.settle();
  EXPECT_FALSE(world.showsPlaceholder()) << "nothing before the first answer";
  release();
  world.settle();
  auto table = world.screen->tableView();
  ASSERT_TRUE(world.showsPlaceholder());
  auto placeholder = table->emptyDataSetView();
  EXPECT_EQ(placeholder->titleLabel()->text(), "暂无消息");
  EXPECT_EQ(placeholder->imageView()->image()->name(), "message-no-data");
  EXPECT_EQ(placeholder->verticalOffset(), -100);
  EXPECT_FALSE(world.showsClear());
  EXPECT_FALSE(table->isScrollEnabled()) << "no pull-to-refresh or load-more while empty";
}

TEST(YQMessageListViewController, RowsOpenTheirContentScreen) {
  // What a row opens depends on its content type. "2" leads to the video screen, where detailType
  // is not read, and others lead to the detail screen with a type of its own: "1" gives 1, "3"
  // gives 3, "5" gives 0. "4", the empty text and "9" all give 2. Message types "1" and "2" are
  // mixed in to show that they do not change the target.
  struct Case {
    std::string type;
    std::string contentType;
    bool video;
    int detailType;
  };
  const std::vector<Case> cases = {
      {"2", "2", true, 0},  {"1", "2", true, 0},  {"1", "1", false, 1}, {"2", "3", false, 3},
      {"1", "4", false, 2}, {"1", "5", false, 0}, {"1", "", false, 2},  {"2", "9", false, 2},
  };
  for (const auto& c : cases) {
    MessageWorld world;
    world.answerPage(kMessages, "0", page({message(1, c.type, c.contentType)}, "-1"));
    auto screen = world.open();
    ASSERT_TRUE(world.driver.tap(world.cell(0)));
    world.driver.settle();
    auto top = world.nav->topViewController();
    if (c.video) {
      auto video = std::dynamic_pointer_cast<YQContentVideoDetailViewController>(top);
      EXPECT_TRUE(video) << c.contentType;
    } else {
      auto detail = std::dynamic_pointer_cast<YQContentDetailViewController>(top);
      ASSERT_TRUE(detail) << c.contentType;
      EXPECT_EQ(detail->type(), c.detailType) << c.contentType;
      // The content id, 5000 + 1, and not the message id "1", is what the detail screen must
      // receive.
      EXPECT_EQ(detail->contentId(), "5001");
    }
    // The row must not stay selected once its screen has opened.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
  }
}

}  // namespace
