/*
 * Drives the related-book search screen through simulated typing and taps against a fake search
 * service, and checks its rows, its placeholder and the book handed to its delegate. PickerWorld
 * pushes the screen onto a navigation stack and registers a Chooser, which records what was
 * chosen. A test registers the service's answers first, then types, waits on a condition the
 * screen exposes, and compares the rows by name. Answers arrive through the main queue, so reading
 * the rows straight after typing would be too early.
 */
#include <gtest/gtest.h>

#include "ComposeFixture.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "publish/YQRelateBookViewController.h"

namespace {

using nlohmann::json;
using platform::testing::FakeAnswer;

struct Chooser : YQRelateBookViewControllerDelegate {
  std::vector<json> chosen;
  void relateBookViewController(YQRelateBookViewController&, const json& book) override {
    // Stores a copy, so a test can still read the chosen book after the picker has left the stack.
    chosen.push_back(book);
  }
};

struct PickerWorld : ComposeFixture {
  std::shared_ptr<YQRelateBookViewController> picker =
      std::make_shared<YQRelateBookViewController>();
  std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
  PickerWorld() : ComposeFixture({375, 667}, 0) {
    picker->setDelegate(chooser);
    nav->pushViewController(picker, false);
    settle();
  }
  // Each typed character starts a search: every one answered before the screen goes (a call
  // still out at the end holds the screen to the end of the process, a leak report).
  ~PickerWorld() { platform::testing::ServiceAnswers::wait(60, &service); }
  // Types the whole text anew and waits until `done` holds.
  void search(const std::string& text, const std::function<bool()>& done) {
    type(text);
    // The wait ends at once if `done` already holds, so the condition must be one that the earlier
    // state does not meet. Its result is not checked here: after a timeout the test's own
    // expectations fail.
    platform::MainQueue::shared().runUntil(done, 10);
    settle();
  }
  void type(const std::string& text) {
    auto field = picker->searchBar()->searchTextField();
    driver.clear(field);
    driver.type(field, text);
  }
  bool placeholderShown() { return picker->tableView()->isEmptyDataSetVisible(); }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    // Every book a test serves needs a string "bookname": `book` is const, so a missing key is not
    // inserted as null, and a value of another type throws on conversion.
    for (const auto& book : picker->books()) all.push_back(book["bookname"]);
    return all;
  }
};

TEST(YQRelateBookViewController, OpensEmptyWithoutThePlaceholderAndSendsNothingForBlankText) {
  PickerWorld w;
  EXPECT_EQ(w.picker->title(), "相关书籍");
  EXPECT_EQ(w.picker->searchBar()->placeholder(), "输入书籍名称");
  EXPECT_EQ(w.picker->tableView()->numberOfRowsInSection(0), 0);
  // No rows alone do not bring up the placeholder; no search has been answered yet.
  EXPECT_FALSE(w.picker->tableView()->isEmptyDataSetVisible());
  w.type("  ");
  w.settle();
  EXPECT_TRUE(w.service.requests().empty());
}

TEST(YQRelateBookViewController, AnswerWithoutBooksKeepsTheRowsAndChoosingGoesBack) {
  PickerWorld w;
  w.service.on("GET", "/syw/v2/search/books", [](const platform::testing::RecordedRequest& r) {
    // Only the whole word matches: the calls for "B" or "Bro" get an empty array, so books() fills
    // only once "Brown" is answered.
    return r.target.find("q=Brown") != std::string::npos
               ? FakeAnswer::json(json::array({{{"bookname", "Brown Bear"}, {"isbn_id", "9"}}}))
               : FakeAnswer::json(json::array());
  });
  w.search("Brown", [&w] { return !w.picker->books().empty(); });
  EXPECT_EQ(w.names(), std::vector<std::string>{"Brown Bear"});
  const auto asked = w.service.requests().front();
  EXPECT_NE(asked.target.find("source=syw-ios"), std::string::npos);
  // The rows of "Brown" are still there, so waiting for books() to be non-empty would prove
  // nothing about this search.
  w.search("Zebra", [&w] { return w.picker->showsPlaceholder(); });
  EXPECT_EQ(w.names(), std::vector<std::string>{"Brown Bear"});
  w.driver.tap("Brown Bear");
  w.settle();
  ASSERT_EQ(w.chooser->chosen.size(), 1u);
  EXPECT_EQ(w.chooser->chosen[0]["isbn_id"], "9");
  EXPECT_NE(w.nav->topViewController(), w.picker);
}

TEST(YQRelateBookViewController, AnEmptyListShowsThePlaceholderAfterAFailedSearch) {
  PickerWorld w;
  w.service.on("GET", "/syw/v2/search/books", [](const platform::testing::RecordedRequest&) {
    return FakeAnswer::json(json::object({{"code", "NotFound"}}), 404);
  });
  // A 404 brings no books, so the placeholder flag is the sign that the failure has arrived.
  w.search("x", [&w] { return w.picker->showsPlaceholder(); });
  EXPECT_TRUE(w.picker->tableView()->isEmptyDataSetVisible());
}

TEST(YQRelateBookViewController, ALateAnswerToAnEarlierTextIsDropped) {
  PickerWorld w;
  w.service.on("GET", "/syw/v2/search/books", [](const platform::testing::RecordedRequest& r) {
    // Tells the two texts apart by the target's last two characters: "=B" for "B", but "Br" for
    // "Br". This relies on the text being the last query parameter. The size check keeps size() -
    // 2 from wrapping round on a short target, where substr would throw.
    const bool early = r.target.size() >= 2 && r.target.substr(r.target.size() - 2) == "=B";
    auto answer = FakeAnswer::json(
        json::array({{{"bookname", early ? "Bee" : "Brown Bear"}, {"isbn_id", "1"}}}));
    // Half a second lets the answer to "Br" overtake this one.
    if (early) answer.after(0.5);
    return answer;
  });
  // Not waited for, so this call is still out when the next text is typed.
  w.type("B");
  w.search("Br", [&w] { return !w.picker->books().empty(); });
  EXPECT_EQ(w.names(), std::vector<std::string>{"Brown Bear"});
  // The answer to "B" comes later; it must not put its books back. Waited for until it is in,
  // not for a fixed time: a loaded machine may deliver it after any pause.
  ASSERT_TRUE(platform::testing::ServiceAnswers::wait(60, &w.service));
  w.settle();
  // Shows that the early call really went out; otherwise there would have been no late answer to
  // drop.
  EXPECT_EQ(w.service.requests().size(), 2u);
  EXPECT_EQ(w.names(), std::vector<std::string>{"Brown Bear"});
}

}  // namespace
