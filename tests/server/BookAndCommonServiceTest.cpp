// The bookshelf, scans and books, and the common calls (versions, patches, sharing, places,
// feedback, logs), through the application's own API classes.
#include <httplib.h>

#include "SampleServiceWorld.h"
#include "platform/media/CodeReader.h"
#include "platform/media/PictureDecoder.h"
#include "records/YQArticleOfBookModel.h"
#include "records/YQBookOfBookshelfModel.h"
#include "records/YQCityModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQOfferCourseModel.h"
#include "records/YQProvinceModel.h"
#include "records/YQVersionModel.h"
#include "service/YQAddressApi.h"
#include "service/YQBooksApi.h"
#include "service/YQCommonApi.h"
#include "service/YQContentApi.h"
#include "service/YQHotFixApi.h"
#include "service/YQLogApi.h"
#include "service/YQVersionApi.h"

namespace servertest {
namespace {

using nlohmann::json;
using Books = YQBooksApi::Books;
using Book = std::shared_ptr<YQBookOfBookshelfModel>;

// The constructor signs in before a test body runs, so the shelf calls already have a user.
// Members are built before the constructor body, whatever their place in the class.
class BookServiceTest : public SampleServiceWorld {
 protected:
  BookServiceTest() { signIn(); }

  // Asks for the first page by leaving the index out. The two strings are the index of the next
  // page and the number of pages.
  std::tuple<Books, std::string, std::string> shelf() {
    return ask<Books, std::string, std::string>(
        [&](auto done) { books.getUserBooksOfBookshelfWithIndex(std::nullopt, done); });
  }

  YQBooksApi books;
};

TEST_F(BookServiceTest, BookshelfAddsAndRemovesAcrossARestart) {
  // Thirteen entries: ten on the first page, three on the second.
  auto [list, next, total] = shelf();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 10u);
  EXPECT_EQ(next, "2");
  // This counts pages, not entries: 13 entries at ten a page make 2.
  EXPECT_EQ(total, "2");
  // Asks the service again at each use, so the same lambda shows the page before and after a
  // change.
  auto secondPage = [&] {
    return std::get<0>(ask<Books, std::string, std::string>(
        [&](auto done) { books.getUserBooksOfBookshelfWithIndex(std::string("2"), done); }));
  };
  ASSERT_EQ(secondPage()->size(), 3u);
  auto recommended = ask1<Book>([&](auto done) { books.getUserRecommendBooksOfBookshelf(done); });
  ASSERT_NE(recommended, nullptr);
  // The recommended book must not be on the shelf yet, or adding it would not change the counts
  // below.
  EXPECT_EQ(recommended->is_added, "0");
  EXPECT_TRUE(
      ask1<bool>([&](auto done) { books.addToBookshelfWithBookId(recommended->goods_id, done); }));
  restart();
  list = std::get<0>(shelf());
  // The first page stays full at ten. With 13 + 1 = 14 entries the extra one shows on the second
  // page, which grows from 3 to 4.
  ASSERT_EQ(list->size(), 10u);
  EXPECT_EQ(secondPage()->size(), 4u);
  // The added book goes to the front of the shelf, and its flag turns from "0" to "1".
  EXPECT_EQ((*list)[0]->goods_id, recommended->goods_id);
  EXPECT_EQ((*list)[0]->is_added, "1");
  // Books are added by goods id but removed by shelf id, the id of the entry on this shelf. The
  // init capture copies it out of the list for the request.
  EXPECT_TRUE(ask1<bool>([&, shelfId = *(*list)[0]->shelf_id](auto done) {
    books.removeBooksOfBookshelfWithShelfIds(std::vector<std::string>{shelfId}, done);
  }));
  EXPECT_EQ(secondPage()->size(), 3u);
  // A group shows its members.
  const auto& group = (*list)[1];
  // The list is still the page read before the removal, so index 1 is the entry that stood right
  // behind the added book.
  EXPECT_TRUE(group->is_group);
  EXPECT_EQ(group->books.size(), 3u);
  // A word of the names finds the shelf's books that carry it.
  auto [found, cursor] = ask<YQBaseApi::List<YQBookOfBookshelfModel>, std::string>([&](auto done) {
    // The search uses the paged shelf call with a keyword as its second argument.
    books.getBooksOfBookshelfWithIndex(std::nullopt, std::string("Spot"), done);
  });
  EXPECT_EQ(found.size(), 2u);
}

TEST_F(BookServiceTest, ScansAndTheServicesOfABook) {
  // A scan passes either an ISBN or a channel id and leaves the other unset. The ISBN gives one
  // book, channel 1 gives six.
  auto [exists, byIsbn] = ask<bool, Books>(
      [&](auto done) { books.getBookWithISBN(std::string("9780805047905"), std::nullopt, done); });
  EXPECT_TRUE(exists);
  ASSERT_TRUE(byIsbn && byIsbn->size() == 1u);
  auto [channelFound, byChannel] = ask<bool, Books>(
      [&](auto done) { books.getBookWithISBN(std::nullopt, std::string("1"), done); });
  ASSERT_TRUE(byChannel && byChannel->size() == 6u);
  auto [none, nothing] = ask<bool, Books>(
      [&](auto done) { books.getBookWithISBN(std::string("0000000000000"), std::nullopt, done); });
  // The first callback value tells whether the code is known, and it is false for an ISBN that
  // matches no book.
  EXPECT_FALSE(none);
  auto goods = ask1<Books>([&](auto done) { books.getBooksWithGoodsId(std::string("302"), done); });
  ASSERT_TRUE(goods && goods->size() == 1u);
  const std::string isbn = "9780805047905";
  auto detail = ask1<Book>([&](auto done) { books.getDetailOfBook(isbn, done); });
  ASSERT_NE(detail, nullptr);
  // The sample shelf already holds this book, so its detail shows it as added.
  EXPECT_EQ(detail->is_added, "1");
  auto courses = ask1<YQBaseApi::OptionalList<YQOfferCourseModel>>(
      [&](auto done) { books.getCoursesOfBook(isbn, done); });
  ASSERT_TRUE(courses && courses->size() == 2u);
  auto videos = ask1<YQBaseApi::OptionalList<YQCourseResourceModel>>(
      [&](auto done) { books.getVideosOfBook(isbn, done); });
  ASSERT_TRUE(videos && videos->size() == 4u);
  auto audios = ask1<YQBaseApi::OptionalList<YQCourseResourceModel>>(
      [&](auto done) { books.getAudiosOfBook(isbn, done); });
  ASSERT_TRUE(audios && audios->size() == 4u);
  auto articles = ask1<YQBaseApi::OptionalList<YQArticleOfBookModel>>(
      [&](auto done) { books.getArticlesOfBook(isbn, done); });
  ASSERT_TRUE(articles && !articles->empty());
  json names = ask1<json>([&](auto done) { books.getBooksWithKeyword(std::string("Moon"), done); });
  // This call answers raw JSON instead of records. The array check comes first because size() also
  // gives a number for JSON that is not an array.
  ASSERT_TRUE(names.is_array());
  EXPECT_EQ(names.size(), 1u);
}

TEST_F(BookServiceTest, AGroupChannelScansAsItsMembersAndIsAddedWhole) {
  // Scans channel 6 anew at each use, so the rows can be compared before and after the group is
  // added.
  auto scanChannel = [&] {
    return std::get<1>(ask<bool, Books>(
        [&](auto done) { books.getBookWithISBN(std::nullopt, std::string("6"), done); }));
  };
  auto rows = scanChannel();
  ASSERT_TRUE(rows && rows->size() == 2u);
  for (const auto& row : *rows) {
    // Both rows carry the group's goods id 316 in place of one of their own, while the name
    // checked below is that of a single book.
    EXPECT_EQ(row->goods_id, "316");
    EXPECT_TRUE(row->is_group);
    EXPECT_EQ(row->is_added, "0");
  }
  EXPECT_EQ((*rows)[0]->goods_name, "Goodnight Moon");
  EXPECT_TRUE(
      ask1<bool>([&](auto done) { books.addToBookshelfWithBookId(std::string("316"), done); }));
  rows = scanChannel();
  ASSERT_TRUE(rows && rows->size() == 2u);
  // One call with the group's id marks its members; the second row is checked to show that adding
  // does not stop at the first.
  EXPECT_EQ((*rows)[1]->is_added, "1");
  auto members =
      ask1<Books>([&](auto done) { books.getBooksWithGoodsId(std::string("316"), done); });
  // Asking for the group's goods id gives its two members, as many as the scan did.
  ASSERT_TRUE(members && members->size() == 2u);
}

TEST_F(BookServiceTest, ThePrintedCodePicturesReadBackAsTheirCodes) {
  struct Case {
    std::string file;
    platform::MetadataObjectType type;
    std::string text;
  };
  // Each case names the picture, the kind of code in it and the exact text it must give, covering
  // book barcodes, links for a channel and a course, and plain text.
  const std::vector<Case> cases = {
      {"code-isbn-9780064430173.png", platform::MetadataObjectType::EAN13, "9780064430173"},
      {"code-isbn-9780805047905.png", platform::MetadataObjectType::EAN13, "9780805047905"},
      {"code-channel-6.png", platform::MetadataObjectType::QRCode,
       "https://www.syw.example/syw/channel/6"},
      {"code-course-101.png", platform::MetadataObjectType::QRCode,
       "syw://yw/course/preview?course_id=101"},
      {"code-text.png", platform::MetadataObjectType::QRCode,
       "Brown bear, brown bear, what do you see?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    // The pictures are read from the service's media folder inside the test home. On failure
    // decode returns nothing and the error text is shown.
    auto picture = platform::PictureDecoder::decode(home.path() / "service/media" / c.file, &error);
    ASSERT_TRUE(picture) << error;
    // The reader gets the row length in bytes along with the pixels to find where each row starts.
    // Just the expected type is asked for, and exactly one code must come back.
    auto codes = platform::CodeReader::read(picture->pixels.data(), picture->width, picture->height,
                                            picture->bytesPerRow(), {}, {c.type});
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].stringValue, c.text);
  }
}

// Unlike BookServiceTest this fixture does not sign in, so a test can show which calls work
// without a user. Tests that need one call signIn themselves.
class CommonServiceTest : public SampleServiceWorld {};

TEST_F(CommonServiceTest, AboutPageIsServedAsAWebPage) {
  httplib::Client client("127.0.0.1", service->port());
  auto page = client.Get("/syw/about?v=1.0.0");
  // The result is empty when the request itself failed, so it is checked before the page is read.
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // Searches within the header, as a content type may be followed by a charset.
  EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
  EXPECT_NE(page->body.find("<title>关于我们</title>"), std::string::npos);
}

TEST_F(CommonServiceTest, LaunchCallsNeedNoSignIn) {
  YQVersionApi versions;
  auto latest =
      ask1<std::shared_ptr<YQVersionModel>>([&](auto done) { versions.getLatestVersion(done); });
  ASSERT_NE(latest, nullptr);
  EXPECT_EQ(latest->version, "1.0.0");
  YQHotFixApi patches;
  json patch = ask1<json>([&](auto done) { patches.checkPatchUpdate(done); });
  // Having no patch is an ordinary answer with the code "NotFound".
  EXPECT_EQ(patch.value("code", ""), "NotFound");
  YQAddressApi places;
  auto provinces = ask1<std::optional<YQAddressApi::Provinces>>(
      [&](auto done) { places.getProvincesWithDoneHandler(done); });
  ASSERT_TRUE(provinces && provinces->size() == 3u);
  // The province id is taken from the third entry of the list just received, so the two answers
  // have to agree on their ids.
  auto cities = ask1<std::optional<YQAddressApi::Cities>>(
      [&](auto done) { places.getCitiesWithProvinceId((*provinces)[2]->province_id, done); });
  ASSERT_TRUE(cities && cities->size() == 2u);
  EXPECT_EQ((*cities)[0]->city_name, "杭州");
}

TEST_F(CommonServiceTest, SharingFeedbackAndLogsOfASignedInUser) {
  signIn();
  YQCommonApi common;
  json app = ask1<json>([&](auto done) { common.getShareAppInfo(done); });
  for (const char* key : {"share_url", "share_img", "title", "message"}) {
    // A missing key reads as "" and fails just like an empty text.
    EXPECT_FALSE(app.value(key, "").empty()) << key;
  }
  json child =
      ask1<json>([&](auto done) { common.getShareUserInfoWithBabyId(std::string("2001"), done); });
  // With a child's id the title carries the child's name; without one, the call below asks for the
  // user's own share data.
  EXPECT_EQ(child.value("title", ""), "Tom的阅读成长");
  json user = ask1<json>([&](auto done) { common.getShareUserInfoWithBabyId(std::nullopt, done); });
  EXPECT_TRUE(user.contains("share_url"));
  EXPECT_TRUE(ask1<bool>([&](auto done) {
    common.sendFeedback(std::string("很好用"), std::string("13800000000"), json{{"app", "1.0.0"}},
                        done);
  }));
  YQLogApi logs;
  EXPECT_TRUE(ask1<bool>([&](auto done) {
    logs.uploadConfigLog(json{{"model", "Linux"}, {"system", "Linux"}}, done);
  }));
  EXPECT_TRUE(ask1<bool>([&](auto done) {
    // The nested braces make an array of one object: nlohmann::json reads a list of pairs that
    // start with strings as an object.
    logs.uploadBugLog(json::array({{{"content", "x"}, {"log_at", "2026-01-01"}}}), done);
  }));
}

TEST_F(CommonServiceTest, CloudVideoKnowsTheSampleFilesAndRefusesOthers) {
  signIn();
  YQCommonApi common;
  json credentials = ask1<json>([&](auto done) { common.getTCCloudSDKInfo(done); });
  for (const char* key : {"sign", "bucket", "appid"}) {
    EXPECT_FALSE(credentials.value(key, "").empty()) << key;
  }
  // The default 0 makes a missing lifetime fail the check.
  EXPECT_GT(credentials.value("ttl", 0), 0);

  json known = ask1<json>([&](auto done) {
    common.getTCCloudApiResponseWithName(std::string("DescribeVodPlayUrls"),
                                         std::string("fileId=7447398155030000601"), done);
  });
  // Success is code 0, so the default is -1 here. The refusals below use 0 as the default for the
  // opposite reason: a missing code must fail there too.
  EXPECT_EQ(known.value("code", -1), 0);
  std::vector<std::string> definitions;
  for (const auto& item : known.value("playSet", json::array())) {
    // dump() writes a number as 10 but a string with its quotes, so the comparison below also
    // shows that the definitions are numbers, and checks their order.
    definitions.push_back(item.at("definition").dump());
    const std::string url = item.value("url", "");
    // The start and the end are checked apart because the port between them belongs to the running
    // service.
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:") && url.ends_with("/media/video-a.mp4")) << url;
  }
  EXPECT_EQ(definitions, (std::vector<std::string>{"0", "10", "20", "30"}));
  // The video content that names this file.
  YQContentApi contents;
  auto video = std::get<0>(ask<std::shared_ptr<YQContentDetailModel>, std::optional<std::string>>(
      [&](auto done) { contents.getDetailWithId(std::string("6001"), done); }));
  ASSERT_NE(video, nullptr);
  // The content holds the same file id that was looked up above, which ties the two answers
  // together.
  EXPECT_EQ(video->vid, "7447398155030000601");
  EXPECT_EQ(video->is_mvs, "0");

  // Covers an unknown file id, an empty one and a query without the parameter.
  for (const char* query : {"fileId=404", "fileId=", ""}) {
    SCOPED_TRACE(query);
    json unknown = ask1<json>([&](auto done) {
      common.getTCCloudApiResponseWithName(std::string("DescribeVodPlayUrls"), std::string(query),
                                           done);
    });
    EXPECT_NE(unknown.value("code", 0), 0);
    EXPECT_FALSE(unknown.contains("playSet"));
  }
}

}  // namespace
}  // namespace servertest
