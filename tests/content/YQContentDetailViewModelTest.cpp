/*
 * Checks the view model behind the detail screen on its own, from the requests it sends to the
 * record, lists and flags it changes. loadContent() fills the record or the error code, and the
 * related articles depend on that record, while comments, likes, favourites and visibility also
 * work without one. Calls return before their answers, so a test calls settle() before it reads a
 * result. Setting a new answer for the same address replaces the earlier one, which is how one
 * test goes from success to failure and back.
 */
#include <gtest/gtest.h>

#include "DetailFixture.h"
#include "content/YQContentDetailViewModel.h"
#include "platform/base/NotificationCenter.h"

using nlohmann::json;

namespace {
constexpr const char* kPraisesAddress = "/syw/v2/contents/7/praises";
constexpr const char* kContentAddress = "/syw/v2/contents/7";
constexpr const char* kCollectionsAddress = "/syw/v2/user/collections";

// Adds a bare model for content "7", the id that the addresses above carry; no screen is opened.
struct ModelFixture : DetailFixture {
  std::shared_ptr<YQContentDetailViewModel> model = std::make_shared<YQContentDetailViewModel>("7");
  void load() {
    model->loadContent();
    settle();
  }
};
}  // namespace

TEST(ContentDetailViewModel, LoadStoresTheRecordOrTheErrorCode) {
  ModelFixture f;
  std::vector<std::string> seen;
  // Collects the code on each write, with "nil" standing for no error, so the order of the
  // outcomes can be checked as well as the last one.
  f.model->errorCode.observe(
      [&](const std::optional<std::string>& code, const std::optional<std::string>&) {
        seen.push_back(code.value_or("nil"));
      });
  f.load();
  ASSERT_TRUE(f.model->detailModel.get());
  f.answerDetail({{"code", "UserNotBuy"}}, 403);
  f.load();
  EXPECT_FALSE(f.model->detailModel.get()) << "a failed load drops the earlier record";
  EXPECT_EQ(f.model->errorCode.get(), "UserNotBuy");
  f.answerDetail(detailJson());
  f.load();
  EXPECT_TRUE(f.model->detailModel.get());
  EXPECT_FALSE(f.model->errorCode.get());
  // One entry for each of the three loads. The first writes nil over nil and still notifies, so an
  // observer hears of a success even when no error came before it.
  EXPECT_EQ(seen, (std::vector<std::string>{"nil", "UserNotBuy", "nil"}));
  EXPECT_TRUE(f.messages().empty()) << "the model shows no overlay or message of its own";
}

TEST(ContentDetailViewModel, RelatedContentsNeedABookAndStopAtMinusOne) {
  ModelFixture f;
  f.answerRelated("0", page({articleJson(11), articleJson(12)}, "r2"));
  f.answerRelated("r2", page({articleJson(13)}, "-1"));
  f.model->loadRelateArticles();  // before any load: nothing
  f.settle();
  EXPECT_TRUE(f.askedRelatedOffsets().empty());
  // A blank and a line break count as no name, so even with a record there is no book to ask for.
  f.answerDetail(detailJson({{"goods_name", " \n"}}));
  f.load();
  f.model->loadRelateArticles();
  f.settle();
  EXPECT_TRUE(f.askedRelatedOffsets().empty());

  f.answerDetail(detailJson());
  f.load();
  int changes = 0;
  f.model->relateArticles.observe([&](const auto&, const auto&) { ++changes; });
  // Three calls send two requests. "0" brings two articles and "r2" a third; the cursor is then
  // "-1", so the last call sends nothing and leaves the list unwritten, hence two changes.
  for (int i = 0; i < 3; ++i) {
    f.model->loadRelateArticles();
    f.settle();
  }
  EXPECT_EQ(f.askedRelatedOffsets(), (std::vector<std::string>{"0", "r2"}));
  EXPECT_EQ(f.model->relateArticles.get().size(), 3u);
  EXPECT_EQ(f.model->relatedArticlesIndex(), "-1");
  EXPECT_EQ(changes, 2);
}

TEST(ContentDetailViewModel, CommentsPageAndAFailedPageKeepsTheList) {
  ModelFixture f;
  f.answerComments("0", page({commentJson(1), commentJson(2)}, "c2"));
  f.answerComments("c2", json::object(), 500);
  f.model->loadComments();
  f.settle();
  ASSERT_EQ(f.model->relateComments.get().size(), 2u);
  f.model->loadComments();
  f.settle();
  EXPECT_EQ(f.model->relateComments.get().size(), 2u) << "the list keeps what it had";
  // A failed page puts the cursor back to "0" and not to "c2", so the next call starts over from
  // the first page.
  EXPECT_EQ(f.model->currentIndex(), "0");
  f.answerComments("0", page({commentJson(5)}, "-1"));
  f.model->loadComments();
  f.settle();
  // A first page replaces the list: one comment, not 2 + 1.
  ASSERT_EQ(f.model->relateComments.get().size(), 1u);
  EXPECT_EQ(f.model->relateComments.get()[0]->comment_id, "5");
  // The cursor is "-1" by now, so this call adds no fourth offset below.
  f.model->loadComments();
  f.settle();
  EXPECT_EQ(f.askedCommentOffsets(), (std::vector<std::string>{"0", "c2", "0"}));
}

TEST(ContentDetailViewModel, LikesCountUpAndNeverBelowZero) {
  ModelFixture f;
  // The "*" answers the like, a PUT, and the unlike, a DELETE, at the same address.
  f.service.on("*", kPraisesAddress, platform::testing::FakeAnswer::json(json::object()));
  // A null praise counts as nobody, so the first like makes it 1.
  f.answerDetail(detailJson({{"praise", nullptr}}));
  f.load();
  f.model->likeContent();
  f.settle();
  EXPECT_EQ(f.model->detailModel.get()->praise, 1);
  EXPECT_EQ(f.model->detailModel.get()->praise_status, 1);
  EXPECT_TRUE(f.model->liked.get());
  // The record says liked with a count of 0. Taking one away would give -1, so the count must stop
  // at 0 while the status still changes.
  f.answerDetail(detailJson({{"praise", 0}, {"praise_status", 1}}));
  f.load();
  f.model->dislikeContent();
  f.settle();
  EXPECT_EQ(f.model->detailModel.get()->praise, 0) << "an unlike never goes below nobody";
  EXPECT_EQ(f.model->detailModel.get()->praise_status, 0);
  EXPECT_FALSE(f.model->liked.get());
  EXPECT_EQ(f.service.requests("PUT", kPraisesAddress).size(), 1u);
  EXPECT_EQ(f.service.requests("DELETE", kPraisesAddress).size(), 1u);

  f.service.on("*", kPraisesAddress, platform::testing::FakeAnswer::json(json::object(), 500));
  f.model->likeContent();
  f.settle();
  // The unlike above left the flag false, and a like that fails must not raise it.
  EXPECT_FALSE(f.model->liked.get());
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"服务异常，请稍后尝试"}));
}

TEST(ContentDetailViewModel, FavouritesAndVisibilityChangeTheRecordBeforeTheFlag) {
  ModelFixture f;
  f.service.on("*", kCollectionsAddress, platform::testing::FakeAnswer::json(json::object()));
  f.service.on("PUT", kContentAddress, platform::testing::FakeAnswer::json(json::object()));
  f.load();
  std::optional<std::string> statusSeen;
  // Reads the record from inside the flag's own callback. If the flag were set first, statusSeen
  // would hold the status from before the call.
  f.model->favorited.observe([&](const bool&, const bool&) {
    statusSeen = f.model->detailModel.get()->collection_status;
  });
  f.model->addFavorite();
  f.settle();
  EXPECT_TRUE(f.model->favorited.get());
  EXPECT_EQ(statusSeen, "1");
  f.model->deleteFavorite();
  f.settle();
  EXPECT_FALSE(f.model->favorited.get());
  EXPECT_EQ(statusSeen, "0");
  EXPECT_EQ(f.service.requests("PUT", kCollectionsAddress).at(0).json(),
            (json{{"content_id", "7"}}));

  f.model->updateVisibleState();  // is_open "1": sends "0"
  f.settle();
  EXPECT_FALSE(f.model->isVisible.get());
  // Sends "1" because the first answer changed is_open in the record to "0"; each call sends the
  // opposite of what the record holds.
  f.model->updateVisibleState();
  f.settle();
  EXPECT_TRUE(f.model->isVisible.get());
  const auto puts = f.service.requests("PUT", kContentAddress);
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0].json(), (json{{"is_open", "0"}}));
  EXPECT_EQ(puts[1].json(), (json{{"is_open", "1"}}));
  f.driver.advance(2);
  EXPECT_EQ(f.messages(),
            (std::vector<std::string>{"已成功收藏", "已取消收藏", "状态更新成功", "状态更新成功"}));
}

TEST(ContentDetailViewModel, DeletionPostsFirstAndFlagsAfterTheMessage) {
  ModelFixture f;
  f.service.on("DELETE", kContentAddress, platform::testing::FakeAnswer::json(json::object()));
  std::vector<std::string> order;
  platform::NotificationCenter::defaultCenter().addObserver(
      YQContentDetailViewModel::kDeletedNotification, f.model,
      [&](const platform::Notification&) { order.push_back("posted"); });
  // Only a change to true counts, so a reset to false would not appear in the order.
  f.model->deleted.observe([&](const bool& now, const bool&) {
    if (now) order.push_back("deleted");
  });
  // No record is loaded first, as deletion works from the id alone.
  f.model->deleteContent();
  f.settle();
  EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
  // After settle() the flag is still down at 1.4 seconds and up at 1.9, which leaves the message
  // time to be read before an observer acts on the deletion.
  f.driver.advance(1.4);
  EXPECT_FALSE(f.model->deleted.get());
  f.driver.advance(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "deleted"}));
  EXPECT_EQ(f.messages(), (std::vector<std::string>{"内容删除成功"}));
}

TEST(ContentDetailViewModel, AnswersAfterTheModelIsGoneChangeNothing) {
  ModelFixture f;
  f.answerDetail(detailJson(), 200);
  // Takes the place of the answer just set and holds it back 0.2 seconds, so it arrives after the
  // model is gone.
  f.service.on("GET", kContentAddress,
               platform::testing::FakeAnswer::json(detailJson()).after(0.2));
  std::weak_ptr<YQContentDetailViewModel> weak = f.model;
  f.model->loadContent();
  f.model->reloadAll();
  f.model.reset();
  // Expiring at once shows that the request under way holds no strong reference to the model.
  EXPECT_TRUE(weak.expired());
  // Lets the late answer arrive with no model left to take it; no message may come of it.
  f.settle();
  EXPECT_TRUE(f.messages().empty());
}

TEST(ContentDetailViewModel, WithoutARecordTheCallsStillGoOutAndSetTheirFlags) {
  ModelFixture f;
  f.service.on("*", kPraisesAddress, platform::testing::FakeAnswer::json(json::object()));
  f.service.on("*", kCollectionsAddress, platform::testing::FakeAnswer::json(json::object()));
  f.service.on("PUT", kContentAddress, platform::testing::FakeAnswer::json(json::object()));
  // loadContent() was not called, so these three have no record to update and can only set their
  // flags.
  f.model->likeContent();
  f.model->addFavorite();
  f.model->updateVisibleState();
  f.settle();
  EXPECT_TRUE(f.model->liked.get());
  EXPECT_TRUE(f.model->favorited.get());
  EXPECT_TRUE(f.model->isVisible.get());
  EXPECT_FALSE(f.model->detailModel.get());
  // With no record the content counts as not open, so the request asks to open it.
  EXPECT_EQ(f.service.requests("PUT", kContentAddress).at(0).json(), (json{{"is_open", "1"}}));
  f.model->reloadAll();
  f.settle();
  // The three are the like, the favourite and the visibility change, so reloadAll() added none.
  EXPECT_EQ(f.service.requestCount(), 3u) << "reloadAll sends nothing";
}
