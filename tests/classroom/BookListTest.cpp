/*
 * Checks the book list screen and the sizes it takes from picture addresses. Cover and header
 * heights come from the w and h values in the address, so they are known before a picture has
 * loaded. The screen tests register an answer for the books of channel 5 or of goods g1, open the
 * list in a navigation controller and, after settling, look at its title, rows and header. The
 * last test works on the header view alone.
 */
#include <gtest/gtest.h>

#include "ClassroomFixture.h"
#include "bookshelf/YQArticlesOfBookViewController.h"
#include "classroom/YQBookListCell.h"
#include "classroom/YQBookListViewController.h"
#include "classroom/YQClassroomBookListHeaderView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "records/YQChannelModel.h"

using nlohmann::json;

namespace {
// The channel is fixed to 5, as in listChannel(), and the name follows from the ISBN, so "222"
// gives "book 222".
json bookOfList(const std::string& isbn, const std::string& cover, int locked) {
  return {{"channel_id", "5"},        {"isbn_id", isbn}, {"bookname", "book " + isbn},
          {"goods_img_thumb", cover}, {"is_read", 0},    {"is_locked", locked}};
}

std::shared_ptr<YQChannelModel> listChannel(const std::string& name) {
  auto channel = std::make_shared<YQChannelModel>();
  channel->channel_id = "5";
  channel->channel_name = name;
  return channel;
}
}  // namespace

// Covers are 140 wide. With w=300 and h=400 the ratio is 0.75 and the height 140 / 0.75, about
// 186.67; a row adds 55, about 241.67. A zero, negative or absent value falls back to a height of
// 140 and so to a row of 195.
TEST(BookList, CoverHeightsUseTheSizeOnlyWhenBothValuesArePositive) {
  struct Case {
    std::string url;
    double cover;
  };
  for (const Case& c : {Case{"https://img.example/a.png", 140},
                        Case{"https://img.example/a.png?w=300&h=400", 140 / 0.75},
                        Case{"https://img.example/a.png?w=0&h=400", 140},
                        Case{"https://img.example/a.png?w=300&h=0", 140},
                        Case{"https://img.example/a.png?w=-3&h=400", 140}, Case{"", 140}}) {
    SCOPED_TRACE(c.url);
    EXPECT_NEAR(YQBookListCell::imageHeightForURL(c.url), c.cover, 1e-9);
    EXPECT_NEAR(YQBookListCell::rowHeight(c.url), c.cover + 55, 1e-9);
  }
  EXPECT_DOUBLE_EQ(YQBookListCell::imageHeightForURL(std::nullopt), 140);
}

// 750 x 300 gives a height of 128 at a width of 320, and 150 at 375. Unlike a cover, a header with
// an unknown size gets no default height: it is 0 x 0.
TEST(BookList, HeaderPictureSizesAcrossTheScreenOnlyWithAKnownSize) {
  for (double width : {320.0, 375.0, 414.0}) {
    auto size = YQClassroomBookListHeaderView::imageSizeForURL(
        "https://img.example/intro.png?w=750&h=300", width);
    EXPECT_DOUBLE_EQ(size.width, width);
    EXPECT_DOUBLE_EQ(size.height, width * 300 / 750);
  }
  auto none =
      YQClassroomBookListHeaderView::imageSizeForURL("https://img.example/i.png?w=0&h=3", 375);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
}

TEST(BookList, ChannelBooksAreNumberedLockedAndOpenTheirArticles) {
  ClassroomFixture f;
  // The answer carries a channel name different from the one the list was made with, so the title
  // check below shows which one wins. The first book is open and has a size in its address, the
  // second is locked and has none.
  f.service.on("GET", "/syw/v2/channels/5/books",
               platform::testing::FakeAnswer::json(
                   {{"items",
                     {bookOfList("111", "https://img.example/1.png?w=300&h=400", 0),
                      bookOfList("222", "https://img.example/2.png", 1)}},
                    {"introduce_img", "https://img.example/intro.png?w=750&h=300"},
                    {"fit_age", "3-6岁"},
                    {"channel_name", "从回答来的名字"}}));
  auto list = YQBookListViewController::initWithChannel(listChannel("启蒙书单"));
  auto nav = platform::NavigationController::make(list);
  f.show(nav);
  f.settle();
  EXPECT_EQ(list->title(), "启蒙书单");
  ASSERT_EQ(list->books().size(), 2u);
  auto first = std::dynamic_pointer_cast<YQBookListCell>(
      list->collectionView()->cellForItemAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<YQBookListCell>(
      list->collectionView()->cellForItemAtIndexPath({0, 1}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->sequenceLabel()->text(), "1");
  EXPECT_EQ(second->sequenceLabel()->text(), "2");
  EXPECT_TRUE(first->coverFrontView()->isHidden());
  EXPECT_FALSE(second->coverFrontView()->isHidden());
  EXPECT_EQ(second->sequenceLabel()->backgroundColor(), platform::Color::rgb(0x96, 0x98, 0x99));
  EXPECT_NEAR(first->coverView()->frame().height(), 140 / 0.75, 1e-6);
  EXPECT_NEAR(first->frame().height(), 140 / 0.75 + 55, 1e-6);
  EXPECT_DOUBLE_EQ(second->frame().height(), 195);
  // The header is the picture's height plus 15.
  auto header = list->collectionView()->supplementaryViewForElementKind(
      platform::CollectionView::kElementKindSectionHeader, {0, 0});
  ASSERT_TRUE(header);
  // At a screen width of 375 the 750 x 300 picture is 150 high.
  EXPECT_DOUBLE_EQ(header->frame().height(), 150 + 15);

  // A locked book opens its articles too.
  EXPECT_TRUE(f.driver.tapName("book-222"));
  f.driver.settle();
  auto articles =
      std::dynamic_pointer_cast<YQArticlesOfBookViewController>(nav->topViewController());
  ASSERT_TRUE(articles);
  EXPECT_EQ(articles->isbnId(), "222");
  EXPECT_EQ(articles->bookname, "book 222");
}

TEST(BookList, AnUnnamedChannelTakesItsTitleFromTheAnswer) {
  ClassroomFixture f;
  f.service.on(
      "GET", "/syw/v2/channels/5/books",
      platform::testing::FakeAnswer::json(
          {{"items", json::array()}, {"introduce_img", ""}, {"channel_name", "从回答来的名字"}}));
  // A name of a single space counts as no name.
  auto list = YQBookListViewController::initWithChannel(listChannel(" "));
  f.show(platform::NavigationController::make(list));
  f.settle();
  EXPECT_EQ(list->title(), "从回答来的名字");
  EXPECT_TRUE(list->books().empty());
}

TEST(BookList, AFailedLoadKeepsTheRowsAndSaysSo) {
  ClassroomFixture f;
  f.service.on("GET", "/syw/v2/channels/5/books",
               platform::testing::FakeAnswer::json({{"code", "NotFound"}}, 404));
  auto list = YQBookListViewController::initWithChannel(listChannel("启蒙书单"));
  f.show(platform::NavigationController::make(list));
  f.settle();
  // The clock moves on a little so that the message is up when it is looked for.
  f.driver.advance(0.1);
  EXPECT_TRUE(list->books().empty());
  EXPECT_TRUE(f.shownMessage(YQBookListViewController::kNoMore));
}

// The goods answer holds nothing but items, so introduceDict() stays empty and the title is the
// built-in one.
TEST(BookList, GoodsBooksHaveADefaultTitleAndNoHeader) {
  ClassroomFixture f;
  f.service.on("GET", "/syw/v2/goods/g1/books",
               platform::testing::FakeAnswer::json(
                   {{"items", {bookOfList("333", "https://img.example/3.png", 0)}}}));
  auto list = YQBookListViewController::initWithGoodsId("g1");
  f.show(platform::NavigationController::make(list));
  f.settle();
  EXPECT_EQ(list->title(), "书籍列表");
  EXPECT_EQ(list->books().size(), 1u);
  EXPECT_FALSE(list->introduceDict());
}

TEST(BookList, TheSameHeaderAddressLoadsOnce) {
  ClassroomFixture f;
  auto header = std::make_shared<YQClassroomBookListHeaderView>();
  header->setImageUrl(f.service.url("/intro.png?w=750&h=300"));
  header->setImageUrl(f.service.url("/intro.png?w=750&h=300"));
  f.settle();
  f.driver.advance(1);
  // Requests are counted by path, without the query; the second on the clock gives a repeated
  // request time to show up.
  EXPECT_EQ(f.count("GET", "/intro.png"), 1u);
}
