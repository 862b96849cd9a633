// Contents, comments, likes, favourites, publishing, feeds, follows and messages, through the
// application's own API classes.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "SampleServiceWorld.h"
#include "foundation/YQPixelImage.h"
#include "records/YQAuthorModel.h"
#include "records/YQBookCommentModel.h"
#include "records/YQChannelModel.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "records/YQFavoriteModel.h"
#include "records/YQFriendModel.h"
#include "records/YQMessageModel.h"
#include "records/YQUserArticleModel.h"
#include "records/YQUserHomePageModel.h"
#include "server/ServiceStore.h"
#include "service/YQBooksApi.h"
#include "service/YQCommentApi.h"
#include "service/YQContentApi.h"
#include "service/YQFavoriteApi.h"
#include "service/YQFollowApi.h"
#include "service/YQMessageApi.h"

namespace servertest {
namespace {

using nlohmann::json;
using Text = std::optional<std::string>;
template <class T>
using Page = std::tuple<std::vector<std::shared_ptr<T>>, std::string>;
using Detail = std::shared_ptr<YQContentDetailModel>;

// Each test gets a fresh object of this class, so each starts with the sample account signed in by
// the constructor. A test that needs another viewer calls signIn("lily"), and every later call
// then runs as lily until signIn() without a name switches back. Calls go through the API classes
// with a callback. ask waits for the callback's values and returns them as a tuple, and ask1
// returns its single value.
class ContentServiceTest : public SampleServiceWorld {
 protected:
  ContentServiceTest() { signIn(); }

  // Fetches one record and waits for it. A null result means the service gave no record, and the
  // reason is then in code. That variable is overwritten on each call, so one Text can serve
  // several calls in a row.
  Detail detail(const std::string& id, Text* code = nullptr) {
    auto [record, error] =
        ask<Detail, Text>([&](auto done) { contents.getDetailWithId(id, done); });
    if (code) *code = error;
    return record;
  }

  YQContentApi contents;
};

TEST_F(ContentServiceTest, FeedsAndDetailsOfEveryContentType) {
  // The feed's callback gives the list and the cursor of the next page. A call with std::nullopt
  // asks for the first page, and the cursor it gives back, here "10", is passed to the next call.
  auto [circle, next] = ask<std::vector<std::shared_ptr<YQContentModel>>, std::string>(
      [&](auto done) { contents.getReaderClubContentsWithIndex(std::nullopt, done); });
  ASSERT_EQ(circle.size(), 10u);  // a page of the 28 posts
  EXPECT_EQ(next, "10");
  EXPECT_EQ(circle[0]->content_id, "5211");  // newest first
  auto [column, columnNext] = ask<std::vector<std::shared_ptr<YQContentModel>>, std::string>(
      [&](auto done) { contents.getColumnistContentsWithIndex(std::nullopt, done); });
  EXPECT_EQ(column.size(), 10u);  // a page of the 15 columnist articles
  // The init-capture makes an ordinary variable of the structured binding, which not every
  // compiler lets a lambda capture directly. The second page holds what is left of the 15 articles
  // after the first 10.
  auto lastColumn = std::get<0>(ask<std::vector<std::shared_ptr<YQContentModel>>, std::string>(
      [&, columnNext = columnNext](auto done) {
        contents.getColumnistContentsWithIndex(columnNext, done);
      }));
  EXPECT_EQ(lastColumn.size(), 5u);
  for (const char* id : {"5001", "5002", "5003", "5004", "5005"}) {
    // Adds the id to any failure message in this pass, as the assertions themselves do not show
    // which record failed.
    SCOPED_TRACE(id);
    Detail record = detail(id);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->content.has_value());
  }
  // The loop above has already asserted that 5004 and 5003 exist, so these two records are
  // dereferenced without another check.
  Detail video = detail("5004");
  EXPECT_TRUE(video->video_play_url.contains("f30"));
  Detail audio = detail("5003");
  EXPECT_TRUE(audio->radio_url->ends_with(".mp3"));
  Text code;
  EXPECT_EQ(detail("404", &code), nullptr);
  EXPECT_EQ(code, "NotFound");
  // A reader's article for those who have its book: not before the book is on the shelf.
  EXPECT_EQ(detail("5006", &code), nullptr);
  EXPECT_EQ(code, "UserNotBuy");
  YQBooksApi books;
  // The same id is asked for before and after this call, so the book on the shelf is the only
  // thing that changes the answer from UserNotBuy to a record.
  ASSERT_TRUE(
      ask1<bool>([&](auto done) { books.addToBookshelfWithBookId(std::string("304"), done); }));
  EXPECT_NE(detail("5006"), nullptr);
}

// Makes a like, a comment, a reply and a favourite, restarts the service, and only then reads them
// back, so that what is checked must have outlived the restart. The last part undoes the favourite
// and the like and checks that the record shows both changes.
TEST_F(ContentServiceTest, LikesCommentsAndFavouritesAreKeptAcrossARestart) {
  EXPECT_TRUE(
      ask1<bool>([&](auto done) { contents.likeContentWithId(std::string("5002"), done); }));
  YQCommentApi comments;
  auto comment = std::make_shared<YQCommentModel>();
  comment->user_id = kUserId;
  comment->content_id = "5002";
  comment->content = "我们也在读！";
  auto added = ask1<YQCommentApi::Added>([&](auto done) { comments.addWithModel(comment, done); });
  ASSERT_TRUE(added.isFound());
  // The stored comment carries the id the service gave it. The reply below needs that id, which
  // the comment built here does not have.
  auto stored = added.value();
  // A copy, so the reply keeps the first comment's user_id and content_id and belongs to the same
  // record. Only its text and the two fields that say whom and what it answers are set anew.
  auto reply = std::make_shared<YQCommentModel>(*comment);
  reply->content = "回复";
  reply->to_user_id = "1001";
  reply->to_comment_id = stored->comment_id;
  EXPECT_TRUE(
      ask1<YQCommentApi::Added>([&](auto done) { comments.addWithModel(reply, done); }).isFound());
  YQFavoriteApi favourites;
  EXPECT_TRUE(ask1<bool>(
      [&](auto done) { favourites.addFavoriteWithContentId(std::string("5002"), done); }));

  restart();
  Detail record = detail("5002");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->praise_status, 1);
  // The total includes the like made above, while praise_status on the line before tells only
  // whether the signed-in user likes the record.
  EXPECT_EQ(record->praise, 3);
  EXPECT_EQ(record->collection_status, "1");
  auto [list, next] = ask<std::vector<std::shared_ptr<YQCommentModel>>, std::string>(
      [&](auto done) { comments.getWithContentId(std::string("5002"), std::nullopt, done); });
  // The comment and the reply added above, and one that was there before. The reply was added last
  // and is expected at index 0, so the list runs from the newest.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->to_comment_id, stored->comment_id);
  auto saved = std::get<0>(ask<std::vector<std::shared_ptr<YQFavoriteModel>>, std::string>(
      [&](auto done) { favourites.getFavoritesWithIndex(std::nullopt, done); }));
  // The new favourite comes before the four of the sample data.
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[0]->content_id, "5002");
  EXPECT_TRUE(ask1<bool>([&](auto done) {
    // A favourite is deleted by its own collection_id, not by the id of the content it points to.
    favourites.deleteFavoriteWithIds(std::vector<std::string>{*saved[0]->collection_id}, done);
  }));
  EXPECT_TRUE(
      ask1<bool>([&](auto done) { contents.unlikeContentWithId(std::string("5002"), done); }));
  // Fetched again because the record held so far is a snapshot from before the deletion and the
  // unlike.
  record = detail("5002");
  EXPECT_EQ(record->praise_status, 0);
  EXPECT_EQ(record->collection_status, "0");
}

TEST_F(ContentServiceTest, TheSampleUserHasAFavouriteOfEveryKind) {
  YQFavoriteApi favourites;
  auto [saved, next] = ask<std::vector<std::shared_ptr<YQFavoriteModel>>, std::string>(
      [&](auto done) { favourites.getFavoritesWithIndex(std::nullopt, done); });
  std::vector<std::string> types;
  for (const auto& favourite : saved) {
    types.push_back(favourite->content_type.value_or(""));
    EXPECT_TRUE(favourite->collection_id && favourite->title && favourite->cover_thumb);
  }
  // Compares the order as well as the kinds. The deletion below relies on it: without the first
  // two, "2" and "3", the list must begin with "4".
  EXPECT_EQ(types, (std::vector<std::string>{"2", "3", "4", "1"}));
  EXPECT_EQ(detail("5004")->collection_status, "1");
  // Deleting two by their ids leaves the others.
  const std::vector<std::string> twoIds{*saved[0]->collection_id, *saved[1]->collection_id};
  EXPECT_TRUE(ask1<bool>([&](auto done) { favourites.deleteFavoriteWithIds(twoIds, done); }));
  auto rest = std::get<0>(ask<std::vector<std::shared_ptr<YQFavoriteModel>>, std::string>(
      [&](auto done) { favourites.getFavoritesWithIndex(std::nullopt, done); }));
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0]->content_type, "4");
  // 5004 was marked as a favourite before the deletion and no longer is, so the deletion by
  // collection id also reaches the status shown in the content's detail.
  EXPECT_EQ(detail("5004")->collection_status, "0");
}

// Reads the list of user 1001 twice, first as the sample user and then as lily, and compares the
// ids. The three hidden records must be in the first list and absent from the second. The account
// stays lily's for the rest of the test, so the checks by child are made through her eyes too.
TEST_F(ContentServiceTest, OthersSeeOnlyOpenReviewedRecordsOfTheUsersOwnChildren) {
  using Articles = std::vector<std::shared_ptr<YQUserArticleModel>>;
  // Keeps the order of the list. An article without an id becomes an empty string, so the sizes
  // still match.
  auto ids = [](const Articles& list) {
    std::vector<std::string> out;
    for (const auto& article : list) out.push_back(article->content_id.value_or(""));
    return out;
  };
  // Collects a user's whole list by following the cursor from "0" until the service answers "-1",
  // its mark for the last page. Comparing sizes between two viewers makes sense only with complete
  // lists, since a first page could be full for both.
  auto all = [&](const Text& userId) {
    Articles list;
    Text cursor = std::string("0");
    while (cursor != "-1") {
      auto [page, next] = ask<Articles, std::string>(
          [&](auto done) { contents.getArticlesWithUserId(userId, cursor, done); });
      list.insert(list.end(), page.begin(), page.end());
      cursor = next;
    }
    return ids(list);
  };
  const auto own = all(std::string("1001"));
  EXPECT_GT(own.size(), 10u);  // more than a page
  for (const char* hidden : {"5103", "5104", "5105"}) {
    EXPECT_NE(std::find(own.begin(), own.end(), hidden), own.end()) << hidden;
  }
  signIn("lily");
  const auto seen = all(std::string("1001"));
  // Exactly three fewer. Together with the loop below this shows that the hidden records are
  // missing and that no other record was lost with them.
  EXPECT_EQ(seen.size(), own.size() - 3);
  for (const char* hidden : {"5103", "5104", "5105"}) {
    EXPECT_EQ(std::find(seen.begin(), seen.end(), hidden), seen.end()) << hidden;
  }
  // A child of another user gives nothing; the user's own child its records.
  auto child = [&](const char* userId, const char* babyId) {
    return ids(std::get<0>(ask<Articles, std::string>([&](auto done) {
      contents.getArticlesWithUserId(std::string(userId), std::string(babyId), std::string("0"),
                                     done);
    })));
  };
  EXPECT_TRUE(child("1001", "2003").empty());
  EXPECT_FALSE(child("1002", "2003").empty());
  const auto mia = child("1001", "2002");
  EXPECT_FALSE(mia.empty());
  // 5104 is one of the three hidden records. Narrowing the list to one child must not bring it
  // back for another viewer.
  EXPECT_EQ(std::find(mia.begin(), mia.end(), "5104"), mia.end());
}

// The record has 12 comments, which come as a page of 10 and a page of 2. The cursor must be
// something other than "-1" after the first page and "-1" after the second.
TEST_F(ContentServiceTest, ATextRecordsCommentsComeInTwoPages) {
  YQCommentApi comments;
  auto [first, next] = ask<std::vector<std::shared_ptr<YQCommentModel>>, std::string>(
      [&](auto done) { comments.getWithContentId(std::string("5005"), std::nullopt, done); });
  ASSERT_EQ(first.size(), 10u);
  ASSERT_NE(next, "-1");
  auto [second, last] = ask<std::vector<std::shared_ptr<YQCommentModel>>, std::string>(
      [&, next = next](auto done) { comments.getWithContentId(std::string("5005"), next, done); });
  EXPECT_EQ(second.size(), 2u);
  EXPECT_EQ(last, "-1");
  EXPECT_NE(detail("5005"), nullptr);
}

TEST_F(ContentServiceTest, PublishedRecordShowsInTheTimeLinesAndCanBeHiddenAndDeleted) {
  // Four bytes for each pixel: 4 x 4 x 4 = 64. The buffer's length has to fit the width and
  // height.
  auto image = std::make_shared<YQPixelImage>(4, 4, 1.0, std::vector<uint8_t>(64, 90));
  auto ids = ask1<YQContentApi::JsonList>([&](auto done) {
    contents.uploadContentImages(std::vector<std::shared_ptr<YQPixelImage>>{image, image}, done);
  });
  // The same picture is sent twice and must give two ids, one for each entry, which the record
  // then takes as its two images.
  ASSERT_EQ(ids.size(), 2u);
  auto record = std::make_shared<YQContentDetailModel>();
  record->content_type = "1";
  record->is_open = "1";
  record->is_html = "0";
  record->content = "周末读了 Dear Zoo";
  record->baby_id = "2001";
  auto published = ask1<Detail>(
      [&](auto done) { contents.addConent(record, std::string("9781416947370"), ids, done); });
  ASSERT_NE(published, nullptr);
  ASSERT_EQ(published->images.size(), 2u);
  // Kept as an optional because the calls below that change and delete the record take it in that
  // form. It is dereferenced only for detail.
  const Text id = published->content_id;

  auto mine = std::get<0>(ask<std::vector<std::shared_ptr<YQUserArticleModel>>, std::string>(
      [&](auto done) { contents.getCurrentUserArticlesWithIndex(std::nullopt, done); }));
  ASSERT_FALSE(mine.empty());
  // The newest record leads the user's own time line, so the one just published is expected at
  // index 0.
  EXPECT_EQ(mine[0]->content_id, id);
  auto ofChild = std::get<0>(
      ask<std::vector<std::shared_ptr<YQUserArticleModel>>, std::string>([&](auto done) {
        contents.getCurrentUserArticlesWithBabyId(std::string("2001"), std::nullopt, done);
      }));
  EXPECT_EQ(ofChild.size(), 7u);  // Tom's six sample records and the new one

  EXPECT_TRUE(
      ask1<bool>([&](auto done) { contents.updateVisibleWithId(id, std::string("0"), done); }));
  // Hidden from others: lily does not see it.
  signIn("lily");
  Text code;
  EXPECT_EQ(detail(*id, &code), nullptr);
  // The same code as for an id that does not exist, so another user cannot tell a hidden record
  // from a missing one.
  EXPECT_EQ(code, "NotFound");
  // A user who did not publish the record cannot delete it. The owner's deletion below still
  // succeeds, which shows that the record was left in place.
  EXPECT_FALSE(ask1<bool>([&](auto done) { contents.deleteWithId(id, done); }));
  // Back to the owner, without whom the deletion below would be refused as lily's was.
  signIn();
  EXPECT_TRUE(ask1<bool>([&](auto done) { contents.deleteWithId(id, done); }));
  EXPECT_EQ(detail(*id), nullptr);
}

TEST_F(ContentServiceTest, VideoCoverUploadGivesTheCoverAddress) {
  // Width and height differ on purpose of the check below: the address must end with w=8 and h=6,
  // so swapped sides would show. The buffer holds 8 x 6 x 4 = 192 bytes.
  auto image = std::make_shared<YQPixelImage>(8, 6, 1.0, std::vector<uint8_t>(8 * 6 * 4, 120));
  auto cover =
      ask1<std::optional<std::string>>([&](auto done) { contents.uploadVideoCover(image, done); });
  ASSERT_TRUE(cover.has_value());
  EXPECT_TRUE(cover->starts_with(service->baseURL() + "/media/uploads/")) << *cover;
  EXPECT_TRUE(cover->ends_with("?w=8&h=6")) << *cover;
}

TEST_F(ContentServiceTest, AChineseTextIsPublishedWithTitleAndSummaryCutBetweenCharacters) {
  auto record = std::make_shared<YQContentDetailModel>();
  record->content_type = "5";
  record->is_open = "1";
  record->is_html = "0";
  // Its 30th and 120th bytes fall inside characters of three bytes.
  std::string text = "两张照片：Brown Bear 的书和频道码";
  while (text.size() < 200) text += "晚安月亮";
  record->content = text;
  auto published = ask1<Detail>(
      [&](auto done) { contents.addConent(record, std::nullopt, std::nullopt, done); });
  ASSERT_NE(published, nullptr);
  EXPECT_EQ(published->content, text);
  auto stored = detail(*published->content_id);
  ASSERT_NE(stored, nullptr);
  // The title stops after 的, at 29 bytes, rather than at 30 with a third of 书. Such a fragment
  // would not be valid UTF-8, which nlohmann::json by default refuses to dump.
  EXPECT_EQ(stored->title, "两张照片：Brown Bear 的");
}

// Views and likes count past the range of a 32-bit int (they turned negative there).
TEST_F(ContentServiceTest, ViewAndLikeCountsCountIn64Bits) {
  auto record = std::make_shared<YQContentDetailModel>();
  record->content_type = "5";
  record->is_open = "1";
  record->is_html = "0";
  record->content = "很多人看过";
  auto published = ask1<Detail>(
      [&](auto done) { contents.addConent(record, std::nullopt, std::nullopt, done); });
  ASSERT_TRUE(published && published->content_id);
  const std::string id = *published->content_id;
  // Held in 64 bits so that intMax + 1 below is 2147483648. In a 32-bit int the sum itself would
  // overflow.
  const std::int64_t intMax = std::numeric_limits<std::int32_t>::max();
  // Changes the stored record directly, as reaching this count through the API would take over two
  // thousand million calls. The whole record is read, altered in two fields and put back, so its
  // other values stay.
  auto stored = *service->store().get("content", id);
  stored["click"] = intMax;
  stored["praise"] = intMax;
  service->store().put("content", id, stored);

  // This fetch is the one view that is counted. The click count is expected to be exactly one
  // higher, so another detail call before that check would break it.
  ASSERT_TRUE(detail(id));
  EXPECT_TRUE(ask1<bool>([&](auto done) { contents.likeContentWithId(id, done); }));
  auto after = *service->store().get("content", id);
  EXPECT_EQ(after["click"].get<std::int64_t>(), intMax + 1);
  EXPECT_EQ(after["praise"].get<std::int64_t>(), intMax + 1);
  EXPECT_TRUE(ask1<bool>([&](auto done) { contents.unlikeContentWithId(id, done); }));
  // Unliking brings the count back over the 32-bit limit, from 2147483648 to 2147483647.
  EXPECT_EQ((*service->store().get("content", id))["praise"].get<std::int64_t>(), intMax);
}

TEST_F(ContentServiceTest, PublishingRefusesARecordWithoutItsValues) {
  auto record = std::make_shared<YQContentDetailModel>();
  record->content_type = "1";
  record->is_open = "1";
  record->is_html = "0";
  // Picture ids that were never uploaded.
  auto published = ask1<Detail>([&](auto done) {
    // The record has no content either, so nothing is left to publish. The service must answer
    // with no record instead of one that lacks its pictures.
    contents.addConent(record, std::nullopt, YQContentApi::JsonList{"999"}, done);
  });
  EXPECT_EQ(published, nullptr);
}

TEST_F(ContentServiceTest, HomePagesAuthorsChannelsAndBookTexts) {
  auto home = ask1<std::shared_ptr<YQUserHomePageModel>>(
      [&](auto done) { contents.getUserHomePageWithId(std::string("1002"), done); });
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->user_name, "lily");
  // "3" means that the two users follow each other. The author list further down gives the same
  // kind of status as a number: 0 for mark, with whom there is no tie, and 2 for nora, who follows
  // the sample user without being followed.
  EXPECT_EQ(home->friend_status, "3");
  EXPECT_EQ(home->babies.size(), 2u);
  auto theirs = std::get<0>(ask<std::vector<std::shared_ptr<YQUserArticleModel>>, std::string>(
      [&](auto done) { contents.getArticlesWithUserId(std::string("1002"), std::nullopt, done); }));
  EXPECT_EQ(theirs.size(), 4u);
  auto ofTheirChild = std::get<0>(
      ask<std::vector<std::shared_ptr<YQUserArticleModel>>, std::string>([&](auto done) {
        contents.getArticlesWithUserId(std::string("1002"), std::string("2003"), std::nullopt,
                                       done);
      }));
  EXPECT_EQ(ofTheirChild.size(), 2u);  // Leo's audio and video
  auto authors = std::get<0>(ask<std::vector<std::shared_ptr<YQAuthorModel>>, std::string>(
      [&](auto done) { contents.getAuthorsWithIndex(std::nullopt, done); }));
  ASSERT_EQ(authors.size(), 3u);  // lily, mark and nora
  EXPECT_EQ(authors[0]->follow_count, 1);
  EXPECT_EQ(authors[1]->friend_status, 0);
  EXPECT_EQ(authors[2]->friend_status, 2);
  auto channels = ask1<YQBaseApi::List<YQChannelModel>>(
      [&](auto done) { contents.getChannelsWithUserId(std::nullopt, std::nullopt, done); });
  EXPECT_FALSE(channels.empty());
  auto latest = ask1<YQContentApi::JsonList>([&](auto done) {
    contents.getLatestContentWithChannelId(std::string("1"), std::string(kUserId), done);
  });
  EXPECT_FALSE(latest.empty());
  auto past = ask1<YQContentApi::JsonList>([&](auto done) {
    contents.getPastContentWithChannelId(std::string("1"), std::nullopt, 1767400000, done);
  });
  EXPECT_EQ(past.size(), 3u);
  auto recommended =
      std::get<0>(ask<std::vector<std::shared_ptr<YQContentModel>>, std::string>([&](auto done) {
        contents.getArticlesWithBookId(std::string("301"), std::string("5001"), std::nullopt, done);
      }));
  EXPECT_EQ(recommended.size(), 4u);
  auto names = ask1<YQContentApi::JsonList>(
      [&](auto done) { contents.getBooknamesWithKeyword(std::string("Bear"), done); });
  // Brown Bear, Polar Bear, Panda Bear, Bear Snores On and the Bear group.
  EXPECT_EQ(names.size(), 5u);
  auto profile =
      ask1<json>([&](auto done) { contents.getBookProfileWithGoodsId(std::string("301"), done); });
  // value falls back to an empty string when the key is missing, so a profile without an id fails
  // the comparison instead of throwing.
  EXPECT_EQ(profile.value("goods_id", ""), "301");
  auto bookComments = ask1<YQBaseApi::List<YQBookCommentModel>>(
      [&](auto done) { contents.getBookCommentsWithGoodsId(std::string("301"), 1, done); });
  EXPECT_EQ(bookComments.size(), 2u);
}

// Walks both follow lists, then changes one tie and walks them again. The status is seen from the
// signed-in user: "1" is someone followed who does not follow back, "2" a fan who is not followed
// back, and "3" a tie in both directions. The message part depends on its order, because reading a
// page of messages changes the unread count.
TEST_F(ContentServiceTest, FollowsFansMessagesAndUnreadCounts) {
  using Friends = std::vector<std::shared_ptr<YQFriendModel>>;
  YQFollowApi follows;
  // Every page of a list, and the status of each user in it.
  auto everyPage = [&](bool fans) {
    std::map<std::string, std::string> status;
    std::vector<std::size_t> sizes;
    std::optional<std::string> cursor;
    do {
      auto [list, next] = ask<Friends, std::string>([&](auto done) {
        fans ? follows.getFansWithIndex(cursor, done) : follows.getFollowsWithIndex(cursor, done);
      });
      sizes.push_back(list.size());
      for (const auto& f : list) {
        // The other person is the follower in a list of fans and the followed one in a list of
        // follows, so the key comes from a different field. A missing id or status becomes "?",
        // which matches none of the expected values.
        status[(fans ? f->follower_id : f->following_id).value_or("?")] =
            f->friend_status.value_or("?");
      }
      cursor = next;
    } while (cursor != "-1" && sizes.size() < 5);
    return std::make_pair(status, sizes);
  };
  // More than a page of followed members, one of whom does not follow back.
  auto [following, followPages] = everyPage(false);
  EXPECT_EQ(followPages, (std::vector<std::size_t>{10, 2}));
  // The map's operator[] adds an empty string for an id that is not there, so a missing user fails
  // the comparison. Where absence itself is checked, contains is used instead.
  EXPECT_EQ(following["1002"], "3");
  EXPECT_EQ(following["1014"], "1");
  EXPECT_EQ(following["1004"], "3");
  EXPECT_TRUE(ask1<bool>([&](auto done) { follows.unfollowWithId(std::string("1002"), done); }));
  EXPECT_FALSE(everyPage(false).first.contains("1002"));
  // Fans whom the sample account does not follow back, lily now among them.
  auto [fans, fanPages] = everyPage(true);
  EXPECT_EQ(fanPages, (std::vector<std::size_t>{10, 4}));
  // Unfollowing lily removed only one direction. She still follows the sample user, so she stays
  // among the 14 fans and her status falls from "3" to "2".
  EXPECT_EQ(fans["1002"], "2");
  EXPECT_EQ(fans["1025"], "2");  // the columnist nora
  EXPECT_EQ(fans["1015"], "2");
  EXPECT_EQ(fans["1013"], "3");
  EXPECT_FALSE(fans.contains("1014"));
  EXPECT_TRUE(ask1<bool>([&](auto done) { follows.followWithId(std::string("1002"), done); }));
  EXPECT_EQ(everyPage(true).first["1002"], "3");

  YQMessageApi messages;
  json unread = ask1<json>([&](auto done) { messages.messageUnreadCount(done); });
  // The default of -1 can never equal a count, so an answer without "number" fails here.
  EXPECT_EQ(unread.value("number", -1), 15);
  json circle =
      ask1<json>([&](auto done) { messages.readerClubUnreadCountWithTimestamp(1767300000, done); });
  // Of the 28 posts in the circle, 15 count as unread for this timestamp. The columnist call below
  // passes 0, and all 15 articles count.
  EXPECT_EQ(circle.value("number", -1), 15);
  json column = ask1<json>([&](auto done) { messages.columnistUnreadCountWithTimestamp(0, done); });
  EXPECT_EQ(column.value("number", -1), 15);
  // Fetching a page also marks its messages as read. The count of 15 therefore has to be taken
  // before this call, and the one after it is 15 - 10 = 5.
  auto [list, next] = ask<std::vector<std::shared_ptr<YQMessageModel>>, std::string>(
      [&](auto done) { messages.getMessagesWithIndex(std::nullopt, done); });
  ASSERT_EQ(list.size(), 10u);  // the first page of 15
  EXPECT_EQ(next, "10");
  unread = ask1<json>([&](auto done) { messages.messageUnreadCount(done); });
  EXPECT_EQ(unread.value("number", -1), 5);  // only the messages shown were read
  EXPECT_TRUE(
      ask1<bool>([&, id = list[0]->messageId](auto done) { messages.deleteWithId(id, done); }));
  // Removes what is left after the single deletion above, including the five messages that were
  // never shown.
  EXPECT_TRUE(ask1<bool>([&](auto done) { messages.deleteAll(done); }));
  EXPECT_TRUE(
      std::get<0>(ask<std::vector<std::shared_ptr<YQMessageModel>>, std::string>([&](auto done) {
        messages.getMessagesWithIndex(std::nullopt, done);
      })).empty());
}

}  // namespace
}  // namespace servertest
