#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DetailFixture.h"
#include "content/YQCommentSender.h"
#include "content/YQDetailCommentCell.h"
#include "content/YQDetailScreen.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/FakeService.h"
#include "platform/ui/Keyboard.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"
#include "service/YQOutboxKinds.h"
#include "service/YQRequest.h"
#include "service/YQUnsettledCall.h"

using nlohmann::json;

namespace {
constexpr const char* kComments = "/syw/v2/contents/7/comments";
constexpr int kCommentSection = 4;  // title, content, book, articles, comments

struct CommentsFixture : DetailFixture {
  CommentsFixture() {
    answerRelated("0", page({articleJson(11)}, "-1"));
    answerComments("0",
                   page({commentJson(1), commentJson(2, "Me too", {{"user_id", nullptr}})}, "c2"));
    answerComments("c2", page({commentJson(3)}, "-1"));
    service.on("POST", kComments, [this](const platform::testing::RecordedRequest& request) {
      ++posted;
      auto body = request.json();
      return platform::testing::FakeAnswer::json(
          commentJson(
              100 + posted, body.value("content", ""),
              {{"to_user_id", body.contains("to_user_id") ? body["to_user_id"] : json()},
               {"to_comment_id", body.contains("to_comment_id") ? body["to_comment_id"] : json()},
               {"to_user_name", "Reader 1"}}),
          postStatus);
    });
  }
  const std::shared_ptr<YQTextView>& textView() {
    return screen->inputBarView()->inputToolbar()->textView();
  }
  // Opens the bar on the comment row and sends what it holds (a text given back), as it is.
  void sendWhatTheBarHolds() {
    ASSERT_TRUE(driver.tap(cell(kCommentSection, 0)));
    ASSERT_TRUE(screen->inputBarView()->isOpen());
    driver.pressReturn(textView());
    settle();
  }
  void send(const std::string& text) {
    ASSERT_TRUE(driver.type(textView(), text));
    ASSERT_TRUE(screen->inputBarView()->isOpen());
    driver.pressReturn(textView());
    settle();
  }
  std::vector<json> postedBodies() const {
    std::vector<json> bodies;
    for (const auto& request : service.requests("POST", kComments))
      bodies.push_back(request.json());
    return bodies;
  }
  bool showed(const std::string& text) {
    const auto all = messages();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  bool waitFor(const std::function<bool()>& condition) {
    return platform::MainQueue::shared().runUntil(condition, 20);
  }
  int posted = 0;
  int postStatus = 200;
};
}  // namespace

TEST(ContentDetailComments, PagesAppendUntilMinusOneThenTheFooterStops) {
  CommentsFixture f;
  auto screen = f.open();
  ASSERT_EQ(screen->comments().size(), 2u);
  EXPECT_EQ(screen->currentIndex(), "c2");
  screen->loadComments();  // the load-more footer's action
  f.settle();
  ASSERT_EQ(screen->comments().size(), 3u);
  EXPECT_EQ(screen->comments()[2]->comment_id, "3");
  EXPECT_EQ(screen->currentIndex(), "-1");
  EXPECT_TRUE(screen->loadMoreFooter()->isEnabled()) << "enabled until its next trigger";
  screen->loadComments();
  f.settle();
  EXPECT_FALSE(screen->loadMoreFooter()->isEnabled());
  EXPECT_EQ(f.askedCommentOffsets(), (std::vector<std::string>{"0", "c2"}));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(kCommentSection), 4);
}

TEST(ContentDetailComments, AFailedPageResetsTheCursorAndTheNextLoadReplaces) {
  CommentsFixture f;
  f.answerComments("c2", json{{"code", "Busy"}}, 500);
  auto screen = f.open();
  screen->loadComments();
  f.settle();
  EXPECT_EQ(screen->comments().size(), 2u) << "nothing appended, nothing lost";
  EXPECT_EQ(screen->currentIndex(), "0");
  EXPECT_TRUE(f.messages().empty());
  f.answerComments("0", page({commentJson(9)}, "-1"));
  screen->loadComments();
  f.settle();
  ASSERT_EQ(screen->comments().size(), 1u);
  EXPECT_EQ(screen->comments()[0]->comment_id, "9");
}

// A page asked for before a refresh would mix the old list into the new one.
TEST(ContentDetailComments, APageAskedBeforeARefreshIsDroppedWhenItArrives) {
  CommentsFixture f;
  auto screen = f.open();
  ASSERT_EQ(screen->currentIndex(), "c2");
  f.service.on("GET", kComments, [](const platform::testing::RecordedRequest& request) {
    if (request.target.find("offset=c2") != std::string::npos)
      return platform::testing::FakeAnswer::json(page({commentJson(3)}, "-1")).untilReleased();
    return platform::testing::FakeAnswer::json(page({commentJson(9)}, "n2"));
  });
  screen->loadComments();
  // The page is at the service, held, before the refresh asks again.
  ASSERT_TRUE(
      platform::MainQueue::shared().runUntil([&] { return f.askedCommentOffsets().size() == 2; }));
  screen->refreshComments();
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [&] { return screen->comments().size() == 1 && screen->comments()[0]->comment_id == "9"; }));
  f.service.releaseHeld();
  f.settle();
  EXPECT_EQ(f.askedCommentOffsets(), (std::vector<std::string>{"0", "c2", "0"}));
  ASSERT_EQ(screen->comments().size(), 1u);
  EXPECT_EQ(screen->comments()[0]->comment_id, "9");
  EXPECT_EQ(screen->currentIndex(), "n2");
}

TEST(ContentDetailComments, AContentWithoutCommentsShowsOnlyTheWriteRow) {
  DetailFixture f;
  auto screen = f.open();
  const int last = static_cast<int>(screen->sections().size()) - 1;
  EXPECT_EQ(screen->sections().back(), "comment");
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(last), 1);
  EXPECT_EQ(f.cell(last, 0)->className(), "YQDetailInputCommentCell");
}

TEST(ContentDetailComments, CommentModeOpensTheBarOnceHalfASecondAfterTheFirstPage) {
  for (int status : {200, 500}) {
    CommentsFixture f;
    std::vector<json> many;
    for (int id = 1; id <= 9; ++id) many.push_back(commentJson(id));
    f.answerComments("0", status == 200 ? page(many, "c2") : json::object(), status);
    // A long body puts the write row below the first screen.
    f.answerDetail(detailJson({{"content", std::string(3000, 'z')}}));
    auto screen = f.open(0, true);
    EXPECT_FALSE(screen->commentMode());
    f.driver.advance(0.4);
    EXPECT_FALSE(screen->inputBarView()->isOpen());
    f.driver.advance(0.1);
    EXPECT_TRUE(screen->inputBarView()->isOpen()) << status;
    EXPECT_EQ(f.textView()->placeholder(), "我来评论...");
    EXPECT_TRUE(platform::Keyboard::current().isVisible());
    auto table = screen->tableView();
    const int last = table->numberOfSections() - 1;
    const auto write = table->rectForRowAtIndexPath(platform::IndexPath::forRow(0, last));
    const double visibleTop = table->contentOffset().y + table->adjustedContentInset().top;
    const double visibleBottom =
        table->contentOffset().y + table->bounds().height() - table->adjustedContentInset().bottom;
    EXPECT_GE(write.origin.y, visibleTop - 0.5) << "the write row is in view";
    EXPECT_LE(write.origin.y + write.height(), visibleBottom + 0.5);
    EXPECT_NEAR(write.origin.y + write.height(), visibleBottom, 0.5)
        << "the write row stands at the bottom";
    screen->inputBarView()->dismiss();
    screen->loadContents();  // a later refresh does not open it again
    f.settle();
    f.driver.advance(1);
    EXPECT_FALSE(screen->inputBarView()->isOpen());
  }
}

TEST(ContentDetailComments, CommentModeBarStaysOpenThroughItsOwnScrollButAFingerClosesIt) {
  CommentsFixture f;
  std::vector<json> many;
  for (int id = 1; id <= 9; ++id) many.push_back(commentJson(id));
  f.answerComments("0", page(many, "c2"));
  f.answerDetail(detailJson({{"content", std::string(3000, 'z')}}));
  auto screen = f.open(0, true);
  f.driver.advance(0.5);
  ASSERT_TRUE(screen->inputBarView()->isOpen());
  // The animated scroll to the write row ends after the bar opened.
  f.driver.advance(1);
  EXPECT_TRUE(screen->inputBarView()->isOpen()) << "the screen's own scroll keeps it open";
  auto drag = f.driver.scroll(screen->tableView(), {0, -40});
  ASSERT_TRUE(drag) << drag.reason;
  f.driver.settle();
  EXPECT_FALSE(screen->inputBarView()->isOpen()) << "a finger's scroll closes it";
}

TEST(ContentDetailComments, RepliesKeepTheirTargetUntilAnotherRowIsChosen) {
  CommentsFixture f;
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 1)));
  EXPECT_EQ(f.textView()->placeholder(), "回复Reader 1：");
  f.send("Thanks!");
  f.send("Again");  // no row chosen in between: a reply to the same comment
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  EXPECT_EQ(f.textView()->placeholder(), "我来评论...");
  f.send("Plain");
  // A comment whose author has no id: the text goes out as a plain comment.
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 1 + 3 + 1)));
  EXPECT_EQ(f.textView()->placeholder(), "回复Reader 2：");
  f.send("To nobody");
  const std::vector<json> expected{
      {{"content", "Thanks!"}, {"to_user_id", "3001"}, {"to_comment_id", "1"}},
      {{"content", "Again"}, {"to_user_id", "3001"}, {"to_comment_id", "1"}},
      {{"content", "Plain"}},
      {{"content", "To nobody"}},
  };
  EXPECT_EQ(f.postedBodies(), expected);
  ASSERT_EQ(screen->comments().size(), 6u);
  EXPECT_EQ(screen->comments()[0]->content, "To nobody");
  EXPECT_EQ(screen->comments()[3]->content, "Thanks!");
  EXPECT_EQ(screen->currentIndex(), "c2") << "posting leaves the cursor alone";
  auto first = std::dynamic_pointer_cast<YQDetailCommentCell>(f.cell(kCommentSection, 1));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->detailLabel()->text(), "To nobody");
  auto reply = std::dynamic_pointer_cast<YQDetailCommentCell>(f.cell(kCommentSection, 4));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->nameLabel()->attributedText()->string(), "Reader 101回复Reader 1");
}

TEST(ContentDetailComments, TextGoesOutUnchangedAndBlankTextIsDropped) {
  CommentsFixture f;
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  f.send(" \n ");  // a pasted line break is text; the blank whole is dropped
  EXPECT_TRUE(f.postedBodies().empty());
  EXPECT_FALSE(screen->inputBarView()->isOpen());
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  const std::string text = "He said \"hi\" & <b>bye</b> \\ 😀";
  f.send(text);
  ASSERT_EQ(f.postedBodies().size(), 1u);
  EXPECT_EQ(f.postedBodies()[0]["content"], text);
  EXPECT_EQ(screen->comments()[0]->content, text);
  EXPECT_EQ(f.textView()->text(), "") << "the bar is empty after a success";
}

// A byte that is not text typed into the bar (on the console, or through the viewer) reaches
// the bar as a replacement character: the comment goes out, and nothing ends the program.
TEST(ContentDetailComments, ABytesThatIsNotTextIsSentAsAReplacementCharacter) {
  CommentsFixture f;
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  f.send("a\xff");
  ASSERT_EQ(f.postedBodies().size(), 1u);
  EXPECT_EQ(f.postedBodies()[0]["content"], "a\xEF\xBF\xBD");
  ASSERT_FALSE(screen->comments().empty());
  EXPECT_EQ(screen->comments()[0]->content, "a\xEF\xBF\xBD");
}

// Refused by the service, the comment was not stored: the text comes back at once.
TEST(ContentDetailComments, AFailedPostGivesTheTextBackToTheClosedBar) {
  CommentsFixture f;
  f.postStatus = 400;
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  f.send("Lost?");
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"额，服务器忙~~"}));
  EXPECT_FALSE(screen->inputBarView()->isOpen());
  EXPECT_EQ(f.textView()->text(), "Lost?");
  EXPECT_EQ(screen->comments().size(), 2u);
}

TEST(ContentDetailComments, TappingAnotherRowOrScrollingClosesTheBar) {
  CommentsFixture f;
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  ASSERT_TRUE(screen->inputBarView()->isOpen());
  ASSERT_TRUE(f.driver.tap(f.cell(0, 0)));
  EXPECT_FALSE(screen->inputBarView()->isOpen());
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  ASSERT_TRUE(screen->inputBarView()->isOpen());
  f.driver.scroll(screen->tableView(), {0, -40});
  EXPECT_FALSE(screen->inputBarView()->isOpen());
}

namespace {
// The comments as the service lists them once it stored a comment of "1001" whose answer the
// screen did not get.
json pageWithStored(const std::string& text) {
  return page({commentJson(150, text, {{"user_id", "1001"}, {"user_name", "Me"}}), commentJson(1),
               commentJson(2, "Me too", {{"user_id", nullptr}})},
              "c2");
}
}  // namespace

// A comment stored whose answer was lost (its connection closed) is not "failed": the screen
// says it is being confirmed, looks among the comments, finds it by its author and text and
// shows it; nothing is sent again and no text is offered back.
TEST(ContentDetailComments, ACommentStoredWithItsAnswerLostIsFoundAndNotSentAgain) {
  const std::vector<std::pair<std::string, platform::testing::FakeAnswer>> cases = {
      {"the connection cut mid-answer",
       platform::testing::FakeAnswer::droppedMidBody(commentJson(150).dump(), 3)},
      {"a gateway's 504",
       platform::testing::FakeAnswer::text("<html>timeout</html>", 504, "text/html")},
  };
  for (const auto& [name, answer] : cases) {
    SCOPED_TRACE(name);
    CommentsFixture f;
    f.service.on("POST", kComments, answer);
    auto screen = f.open();
    ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
    f.send("Found?");
    ASSERT_EQ(f.postedBodies().size(), 1u);
    // The service stored it.
    f.answerComments("0", pageWithStored("Found?"));
    f.driver.advance(YQUnsettledCall::kMessageGap);
    f.settle();
    EXPECT_TRUE(f.showed(YQCommentSender::kCheckingMessage));
    EXPECT_EQ(f.textView()->text(), "") << "nothing offered again while it is not known";
    f.driver.advance(YQUnsettledCall::kFirstLookDelay);
    ASSERT_TRUE(f.waitFor([&] { return f.showed(YQCommentSender::kFoundMessage); }));
    f.settle();
    EXPECT_FALSE(f.showed(YQDetailScreen::kPostFailedMessage));
    ASSERT_FALSE(screen->comments().empty());
    EXPECT_EQ(screen->comments()[0]->content, "Found?");
    EXPECT_EQ(f.textView()->text(), "");
    EXPECT_EQ(f.postedBodies().size(), 1u) << "sent once";
  }
}

// A comment whose answer was lost before the service stored it: a look before the call's life
// is over finds nothing and still cannot tell (the call may yet arrive): nothing is offered or
// sent. Once its life is over and a look found nothing, the text is given back to the bar (a
// late copy could not be deleted, so the outbox does not send it again by itself), said so; the
// user's send of it looks first and, still not there, sends it, and the screen shows it.
TEST(ContentDetailComments, ACommentNotFoundAfterItsCallsLifeIsGivenBackAndSentByTheUser) {
  CommentsFixture f;
  f.service.on(
      "POST", kComments,
      std::vector<platform::testing::FakeAnswer>{
          platform::testing::FakeAnswer::droppedMidBody("{}", 0),
          platform::testing::FakeAnswer::json(commentJson(151, "Again", {{"user_id", "1001"}}))});
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  f.send("Again");
  const auto reads = f.askedCommentOffsets().size();
  f.driver.advance(YQUnsettledCall::kFirstLookDelay);
  ASSERT_TRUE(f.waitFor([&] { return f.askedCommentOffsets().size() > reads; }));
  f.settle();
  EXPECT_EQ(f.textView()->text(), "") << "not offered while it is not known";
  EXPECT_EQ(f.postedBodies().size(), 1u) << "not sent again before the call's life is over";

  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return f.showed(YQOutboxKinds::kCommentGivenBackMessage); }));
  f.settle();
  EXPECT_EQ(f.postedBodies().size(), 1u) << "not sent again by the outbox";
  EXPECT_EQ(f.textView()->text(), "Again") << "given back to the bar";

  f.driver.advance(2);
  f.sendWhatTheBarHolds();
  ASSERT_TRUE(f.waitFor([&] { return f.postedBodies().size() == 2u; }));
  f.settle();
  EXPECT_FALSE(f.showed(YQDetailScreen::kPostFailedMessage));
  ASSERT_FALSE(screen->comments().empty());
  EXPECT_EQ(screen->comments()[0]->content, "Again");
  EXPECT_EQ(f.textView()->text(), "");
}

namespace {
// The comment POSTs are cut before the service has them; `storedLate` (set by the test) is a
// comment the service lists first as though a cut call arrived late.
struct CutCommentsFixture : CommentsFixture {
  CutCommentsFixture() {
    service.on("POST", kComments, [this](const platform::testing::RecordedRequest&) {
      ++posted;
      return platform::testing::FakeAnswer::droppedMidBody("{}", 0);
    });
  }
  // The user goes back: the screen is gone.
  void leave() {
    nav->popViewController(false);
    screen.reset();
    settle();
  }
  // The messages shown meanwhile have gone (they take the touches while shown).
  void messagesGone() { driver.advance(2); }
  void sendOnNewScreen(const std::string& text) {
    open();
    messagesGone();
    ASSERT_TRUE(driver.tap(cell(kCommentSection, 0)));
    send(text);
  }
};
}  // namespace

// The screen is left while a comment is confirmed, the content opened again and the same text
// sent: the outbox still holds the first, so the second send looks for it instead of sending it
// twice; when the late call arrives, one comment is stored and the new screen shows it.
TEST(ContentDetailComments, LeavingWhileConfirmingAndSendingTheSameAgainStoresOneComment) {
  CutCommentsFixture f;
  f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  f.send("Once");
  f.driver.advance(YQUnsettledCall::kFirstLookDelay);
  f.settle();
  f.leave();
  f.sendOnNewScreen("Once");
  EXPECT_EQ(f.posted, 1) << "the second send looks first";
  EXPECT_TRUE(f.showed(YQCommentSender::kCheckingMessage));
  // The first call arrives late, within its life.
  f.answerComments("0", pageWithStored("Once"));
  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return f.showed(YQCommentSender::kFoundMessage); }));
  f.settle();
  EXPECT_EQ(f.posted, 1);
  ASSERT_FALSE(f.screen->comments().empty());
  EXPECT_EQ(f.screen->comments()[0]->content, "Once");
}

// A comment whose call was cut before the service had it, while another comment is sent, and
// while the screen is left or the program ends: once its call's life is over and a look found
// nothing, its text is given back to the content's bar (at once, or when the content is opened
// again), and the user's send of it stores it; nothing the user typed is lost.
TEST(ContentDetailComments, ACutCommentIsGivenBackWhateverIsSentOrLeftMeanwhile) {
  for (const std::string way : {"another comment sent", "screen left", "program ended"}) {
    SCOPED_TRACE(way);
    CutCommentsFixture f;
    f.open();
    ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
    f.send("First");
    f.driver.advance(YQUnsettledCall::kFirstLookDelay);
    f.settle();
    if (way == "another comment sent") {
      f.messagesGone();
      ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
      f.send("Second");
    } else {
      f.leave();
    }
    if (way == "program ended") {
      YQAccountOutbox::resetForTesting();
      ASSERT_TRUE(YQAccountOutbox::ofSignedInAccount()->resume());
    }
    f.driver.advance(YQRequest::kCallLife + YQUnsettledCall::kFirstLookDelay);
    f.settle();
    auto firsts = [&] {
      const auto bodies = f.postedBodies();
      return std::count_if(bodies.begin(), bodies.end(),
                           [](const json& body) { return body.value("content", "") == "First"; });
    };
    EXPECT_EQ(firsts(), 1) << "not sent again by the outbox";
    if (way != "another comment sent") f.open();
    f.messagesGone();
    EXPECT_EQ(f.textView()->text(), "First") << "given back to the content's bar";
    f.sendWhatTheBarHolds();
    ASSERT_TRUE(f.waitFor([&] { return firsts() == 2; }));
  }
}

// With no comment shown (the first page failed at the opening) the user's own older comment of
// the same text is no proof: the look is bounded by the first page read at the send, and the
// new comment, never stored, is given back rather than told "评论已发表".
TEST(ContentDetailComments, WithNoCommentShownAnOlderCommentOfTheSameTextIsNotTakenForTheNew) {
  CutCommentsFixture f;
  f.answerComments("0", json::object(), 500);
  auto screen = f.open();
  ASSERT_TRUE(screen->comments().empty());
  f.answerComments("0", pageWithStored("Same"));
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  f.send("Same");
  ASSERT_EQ(f.posted, 1);
  f.driver.advance(YQUnsettledCall::kFirstLookDelay);
  f.settle();
  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return f.showed(YQOutboxKinds::kCommentGivenBackMessage); }));
  f.settle();
  EXPECT_FALSE(f.showed(YQCommentSender::kFoundMessage));
  EXPECT_EQ(f.textView()->text(), "Same");
  EXPECT_EQ(f.posted, 1);
}

// A comment held on its way past its call's life: the look after it found nothing and the text
// was given back; the held call then stores it. The user sends the text again (on the same
// screen, on the content opened again, or after a restart): the send joins the outbox's row and
// looks first, finds the late copy and sends nothing: one comment.
TEST(ContentDetailComments, ACommentStoredAfterItsCallsLifeIsFoundWhenSentAgain) {
  for (const std::string way : {"same screen", "screen left", "program ended"}) {
    SCOPED_TRACE(way);
    CutCommentsFixture f;
    f.open();
    ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
    f.send("Late");
    f.driver.advance(YQUnsettledCall::kFirstLookDelay);
    f.settle();
    f.driver.advance(YQRequest::kCallLife);
    ASSERT_TRUE(f.waitFor([&] { return f.showed(YQOutboxKinds::kCommentGivenBackMessage); }));
    f.settle();
    EXPECT_EQ(f.posted, 1);
    // The held call arrives.
    f.answerComments("0", pageWithStored("Late"));
    if (way != "same screen") f.leave();
    if (way == "program ended") YQAccountOutbox::resetForTesting();
    if (way != "same screen") {
      f.open();
      f.messagesGone();
      EXPECT_EQ(f.textView()->text(), "Late") << "the content's bar offers it again";
    }
    f.driver.advance(2);
    f.sendWhatTheBarHolds();
    ASSERT_TRUE(f.waitFor([&] { return f.showed(YQCommentSender::kFoundMessage); }));
    f.settle();
    EXPECT_EQ(f.posted, 1) << "found, not sent twice";
    EXPECT_EQ(YQAccountOutbox::ofSignedInAccount()->unsettledCount(), 0u);
  }
}

namespace {
// The first comment POST is cut before the service has it; later ones are stored.
struct FirstCutFixture : CutCommentsFixture {
  FirstCutFixture() {
    service.on("POST", kComments, [this](const platform::testing::RecordedRequest& request) {
      if (++posted == 1) return platform::testing::FakeAnswer::droppedMidBody("{}", 0);
      auto body = request.json();
      return platform::testing::FakeAnswer::json(commentJson(
          150 + posted, body.value("content", ""),
          {{"user_id", "1001"},
           {"to_user_id", body.contains("to_user_id") ? body["to_user_id"] : json()},
           {"to_comment_id", body.contains("to_comment_id") ? body["to_comment_id"] : json()}}));
    });
  }
  // The comment's call life passes and a look finds nothing: it is given back.
  void givenBack() {
    driver.advance(YQUnsettledCall::kFirstLookDelay);
    settle();
    driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
    ASSERT_TRUE(waitFor([&] { return showed(YQOutboxKinds::kCommentGivenBackMessage); }));
    settle();
    messagesGone();
  }
  void reopen() {
    leave();
    open();
    messagesGone();
  }
};
}  // namespace

// A reply given back is still a reply: sent from the bar it goes to its comment, and once sent
// it is not offered again.
TEST(ContentDetailComments, AGivenBackReplyIsSentAsAReplyAndNotOfferedAgain) {
  FirstCutFixture f;
  f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 1)));
  f.send("Re");
  f.givenBack();
  f.reopen();
  EXPECT_EQ(f.textView()->text(), "Re");
  f.sendWhatTheBarHolds();
  ASSERT_TRUE(f.waitFor([&] { return f.postedBodies().size() == 2u; }));
  f.settle();
  const json reply = {{"content", "Re"}, {"to_user_id", "3001"}, {"to_comment_id", "1"}};
  EXPECT_EQ(f.postedBodies()[1], reply);
  f.reopen();
  EXPECT_EQ(f.textView()->text(), "") << "dealt with";
  f.reopen();
  EXPECT_EQ(f.textView()->text(), "");
  EXPECT_EQ(f.postedBodies().size(), 2u);
}

// A comment given back and cleared by the user, or replaced by another comment sent in its
// place, is dealt with: it is not offered again at the next opening.
TEST(ContentDetailComments, AGivenBackCommentClearedOrReplacedIsNotOfferedAgain) {
  for (const std::string way : {"cleared", "another sent"}) {
    SCOPED_TRACE(way);
    FirstCutFixture f;
    f.open();
    ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
    f.send("First");
    f.givenBack();
    EXPECT_EQ(f.textView()->text(), "First");
    ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
    ASSERT_TRUE(f.driver.clear(f.textView()));
    if (way == "another sent") {
      f.send("Second");
      ASSERT_TRUE(f.waitFor([&] { return f.postedBodies().size() == 2u; }));
    } else {
      f.driver.endEditing();
    }
    f.reopen();
    EXPECT_EQ(f.textView()->text(), "");
    EXPECT_EQ(f.postedBodies().size(), way == "another sent" ? 2u : 1u);
  }
}

// A given-back comment the user sent again, whose answer is lost again: the outbox never sends
// it again by itself, however many lives pass; it is given back once more.
TEST(ContentDetailComments, AGivenBackCommentSentAgainIsNeverSentByTheOutboxItself) {
  CutCommentsFixture f;
  f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(kCommentSection, 0)));
  f.send("First");
  f.driver.advance(YQUnsettledCall::kFirstLookDelay);
  f.settle();
  f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(f.waitFor([&] { return f.showed(YQOutboxKinds::kCommentGivenBackMessage); }));
  f.settle();
  f.messagesGone();
  f.sendWhatTheBarHolds();
  ASSERT_TRUE(f.waitFor([&] { return f.posted == 2; }));
  for (int life = 0; life < 3; ++life) {
    f.driver.advance(YQUnsettledCall::kFirstLookDelay);
    f.settle();
    f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
    f.settle();
    platform::MainQueue::shared().runUntil([] { return false; }, 0.2);
  }
  EXPECT_EQ(f.posted, 2);
  EXPECT_EQ(f.textView()->text(), "First") << "given back to the bar";
}
