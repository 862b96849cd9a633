/*
 * Checks the table of the content detail screen: the cells, heights and headers a record gives,
 * and what a tap on them opens. With a book and related articles the sections are 0 title, 1
 * content, 2 book, 3 related articles and 4 comments, and the tests address them by these numbers.
 * Rows and heights are mostly asked of the screen itself, which answers for its table, while taps
 * go through the driver. After a tap, advance() lets the transition finish and settle() brings in
 * service answers before the result is read.
 */
#include <gtest/gtest.h>

#include "DetailFixture.h"
#include "content/YQContentVideoDetailViewController.h"
#include "content/YQDetailAudioContentCell.h"
#include "content/YQDetailImageContentCell.h"
#include "content/YQDetailRelatedArticleMoreCell.h"
#include "content/YQDetailRowHeights.h"
#include "content/YQDetailSectionHeaderView.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/ui/Application.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"
#include "widgets/FCKPhotoView.h"

using nlohmann::json;
using Names = std::vector<std::string>;

namespace {
// The smallest positive normal double, not the most negative one: a height that shows nothing yet
// is not zero.
constexpr double kSmallest = std::numeric_limits<double>::min();
// A 16:9 picture across the 375 wide screen: 210.9375.
const double kVideoHeight = 375.0 * 9 / 16;

struct TableFixture : DetailFixture {
  // Asks the screen for each row's cell in turn, so rows scrolled out of view are covered too. A
  // missing cell becomes "none", which keeps the later names at their own positions in a failed
  // comparison.
  Names contentRows() {
    Names names;
    auto table = screen->tableView();
    for (int row = 0; row < table->numberOfRowsInSection(1); ++row) {
      auto cell = screen->cellForRowAtIndexPath(*table, platform::IndexPath::forRow(row, 1));
      names.push_back(cell ? cell->className() : "none");
    }
    return names;
  }
  // The result is dereferenced, so ask only for rows that the screen gives a height.
  double height(int section, int row) {
    return *screen->heightForRowAtIndexPath(*screen->tableView(),
                                            platform::IndexPath::forRow(row, section));
  }
};
}  // namespace

TEST(ContentDetailTable, ContentRowsAndHeightsFollowTheRecordTypeAndIsHtml) {
  struct Case {
    std::string contentType;
    std::string isHtml;
    Names rows;
    double mediaHeight;  // 0: no media row
  };
  // is_html picks the body cell before the content type does: "4" shows pictures with "0" but a
  // web view with "1". Audio ("3") and video ("2") put a media row in front of the body, whichever
  // body that is.
  const std::vector<Case> cases{
      {"5", "0", {"YQDetailContentCell", "YQDetailHandlerCell", "YQDetailLikesCountCell"}, 0},
      {"1", "0", {"YQDetailImageContentCell", "YQDetailHandlerCell", "YQDetailLikesCountCell"}, 0},
      {"4", "0", {"YQDetailImageContentCell", "YQDetailHandlerCell", "YQDetailLikesCountCell"}, 0},
      {"4",
       "1",
       {"YQDetailWebViewContentCell", "YQDetailHandlerCell", "YQDetailLikesCountCell"},
       0},
      {"5",
       "1",
       {"YQDetailWebViewContentCell", "YQDetailHandlerCell", "YQDetailLikesCountCell"},
       0},
      {"3",
       "0",
       {"YQDetailAudioContentCell", "YQDetailContentCell", "YQDetailHandlerCell",
        "YQDetailLikesCountCell"},
       70},
      {"2",
       "0",
       {"YQDetailVideoContentCell", "YQDetailContentCell", "YQDetailHandlerCell",
        "YQDetailLikesCountCell"},
       kVideoHeight},
      {"3",
       "1",
       {"YQDetailAudioContentCell", "YQDetailWebViewContentCell", "YQDetailHandlerCell",
        "YQDetailLikesCountCell"},
       70},
  };
  for (const auto& c : cases) {
    TableFixture f;
    // The HTML cases carry a script address that does nothing, so the web view has no page to load
    // and its height stays at the starting value expected below.
    const json changes{{"content_type", c.contentType},
                       {"is_html", c.isHtml},
                       {"radio_url", "http://127.0.0.1:1/a.mp3"},
                       {"content", c.isHtml == "1" ? "javascript:void(0)" : "Body text"}};
    f.answerDetail(detailJson(changes));
    auto screen = f.open(YQGlobalConfig::contentType(c.contentType));
    const std::string label = c.contentType + "/" + c.isHtml;
    EXPECT_EQ(f.contentRows(), c.rows) << label;
    // Index of the body row; the handler and likes rows follow it. For "3" with "0", audio is row
    // 0, text row 1, handler row 2 and likes row 3. For "5" with "0", the text is row 0.
    const int body = c.mediaHeight > 0 ? 1 : 0;
    if (c.mediaHeight > 0) {
      EXPECT_NEAR(f.height(1, 0), c.mediaHeight, 0.001) << label;
    }
    const auto model = screen->detailModel();
    double bodyHeight = 0;
    if (c.isHtml == "1") {
      // The web view itself adds next to nothing, so the row is its margins: 32 below a media row,
      // 29 when it comes first.
      bodyHeight = kSmallest + (body ? 32 : 29);
    } else if (c.rows[body] == "YQDetailImageContentCell") {
      // The expected height comes from the shared height rules, so this checks which rule the row
      // follows and not the rule's own numbers.
      bodyHeight = YQDetailRowHeights::pictures(YQContentDetailViewController::kScreenClass, model);
    } else {
      bodyHeight =
          YQDetailRowHeights::text(YQContentDetailViewController::kScreenClass, model->content);
    }
    EXPECT_NEAR(f.height(1, body), bodyHeight, 0.001) << label;
    EXPECT_NEAR(f.height(1, body + 1), 40, 0.001) << label;
    // The like button (its image) with 14 above and below the 14 pt count, plus 1.
    EXPECT_NEAR(f.height(1, body + 2),
                YQDetailRowHeights::likes(YQContentDetailViewController::kScreenClass, model),
                0.001);
    // A floor of 45 that does not depend on the height rules, so a rule that gave zero could not
    // pass.
    EXPECT_GT(f.height(1, body + 2), 14 + 17 + 14);
  }
}

TEST(ContentDetailTable, AudioRowTakesTheAddressAndHeadersTitleTheirSections) {
  TableFixture f;
  f.answerDetail(detailJson({{"content_type", "3"}, {"radio_url", "http://127.0.0.1:1/a.mp3"}}));
  f.answerRelated("0", page({articleJson(11)}, "-1"));
  auto screen = f.open(3);
  // The cast gives null for a cell of another class, so the assert also checks the kind of row.
  auto audio = std::dynamic_pointer_cast<YQDetailAudioContentCell>(f.cell(1, 0));
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->playView()->audioUrl(), "http://127.0.0.1:1/a.mp3");
  auto table = screen->tableView();
  // The title section has no header to show, and the section footers shrink to the same tiny
  // height.
  EXPECT_EQ(screen->heightForHeaderInSection(*table, 0), kSmallest);
  EXPECT_EQ(screen->heightForHeaderInSection(*table, 2), 30);
  EXPECT_EQ(screen->heightForHeaderInSection(*table, 3), 30);
  EXPECT_EQ(screen->heightForFooterInSection(*table, 3), kSmallest);
  auto book = std::dynamic_pointer_cast<YQDetailSectionHeaderView>(
      screen->viewForHeaderInSection(*table, 2));
  auto related = std::dynamic_pointer_cast<YQDetailSectionHeaderView>(
      screen->viewForHeaderInSection(*table, 3));
  ASSERT_TRUE(book && related);
  EXPECT_EQ(book->title(), "书本介绍");
  EXPECT_EQ(related->title(), "相关文章");
  EXPECT_EQ(book->frame(), (platform::Rect{0, 0, 375, 30}));
  // Section 4, the comments, gets no header view from this method.
  EXPECT_FALSE(screen->viewForHeaderInSection(*table, 4));
}

TEST(ContentDetailTable, FourArticlesHaveNoMoreRowFiveHaveOneThatPages) {
  // Four and five lie on either side of the limit. Both answers name a next page, "r1", yet only
  // five articles bring the extra row: 5 + 1 = 6 rows against 4.
  for (int count : {4, 5}) {
    TableFixture f;
    std::vector<json> articles;
    for (int id = 1; id <= count; ++id) articles.push_back(articleJson(10 + id));
    f.answerRelated("0", page(articles, "r1"));
    f.answerRelated("r1", page({articleJson(30)}, "-1"));
    auto screen = f.open();
    auto table = screen->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(3), count == 5 ? 6 : 4);
    EXPECT_NEAR(f.height(3, 0), 70, 0.001);
    if (count == 4) continue;
    // Index 5 is the row after articles 0 to 4, and it is lower than an article's 70.
    EXPECT_NEAR(f.height(3, 5), 44, 0.001);
    auto more = std::dynamic_pointer_cast<YQDetailRelatedArticleMoreCell>(f.cell(3, 5));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->moreLabel()->text(), "查看更多");
    ASSERT_TRUE(f.driver.tap(more));
    f.settle();
    EXPECT_EQ(f.askedRelatedOffsets(), (Names{"0", "r1"}));
    EXPECT_EQ(screen->relateArticles().size(), 6u);
    // The new page makes six articles, which moves this row from index 5 to 6, so the cell has to
    // be fetched again.
    more = std::dynamic_pointer_cast<YQDetailRelatedArticleMoreCell>(f.cell(3, 6));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->moreLabel()->text(), "没有更多了");
    EXPECT_FALSE(more->loading());
    // The row stays tappable at the end of the list; it is the "-1" cursor that holds the request
    // back.
    ASSERT_TRUE(f.driver.tap(more));
    f.settle();
    EXPECT_EQ(f.askedRelatedOffsets().size(), 2u) << "nothing more is asked at -1";
  }
}

TEST(ContentDetailTable, RelatedTapsOpenTheBookPageAndTheArticlesByType) {
  TableFixture f;
  // The second argument is the content type: "4" opens the detail screen as type 2, and "2" opens
  // the video screen.
  f.answerRelated("0", page({articleJson(11, "4"), articleJson(12, "2")}, "-1"));
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tap(f.cell(2, 0)));
  f.driver.advance(1);
  EXPECT_EQ(f.openedPages, (Names{"https://shop.example/book/88 Goodnight Moon"}));
  // The opened page covers the table, so each tap needs the way back first.
  f.driver.goBack();
  f.driver.advance(1);

  ASSERT_TRUE(f.driver.tap(f.cell(3, 0)));
  f.driver.advance(1);
  auto article =
      std::dynamic_pointer_cast<YQContentDetailViewController>(f.nav->topViewController());
  ASSERT_TRUE(article);
  EXPECT_EQ(article->contentId(), "11");
  EXPECT_EQ(article->type(), 2);
  f.settle();
  f.driver.advance(2);  // the related article's own load and its message end
  ASSERT_TRUE(f.driver.goBack());
  f.driver.advance(1);
  auto second = f.cell(3, 1);
  // The result is kept because its reason says why a tap did not land.
  auto tapped = f.driver.tap(second);
  ASSERT_TRUE(tapped) << tapped.reason;
  f.driver.advance(1);
  auto video =
      std::dynamic_pointer_cast<YQContentVideoDetailViewController>(f.nav->topViewController());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->contentId(), "12");
}

TEST(ContentDetailTable, ABookAddressThatIsNoAddressOpensNothing) {
  TableFixture f;
  f.answerDetail(detailJson({{"book_url", "not an address"}}));
  auto screen = f.open();
  // The tap itself has to succeed; otherwise the empty list below would prove nothing about the
  // address.
  ASSERT_TRUE(f.driver.tap(f.cell(2, 0)));
  f.driver.advance(1);
  EXPECT_TRUE(f.openedPages.empty());
  EXPECT_EQ(f.nav->topViewController(), screen);
}

TEST(ContentDetailTable, APictureTapOpensTheViewerAtThatPicture) {
  TableFixture f;
  json images = json::array();
  for (int i = 0; i < 4; ++i) {
    images.push_back({{"image_url", "http://127.0.0.1:1/full" + std::to_string(i) + ".png"},
                      {"thumb_image", "http://127.0.0.1:1/thumb" + std::to_string(i) + ".png"}});
  }
  f.answerDetail(detailJson({{"content_type", "1"}, {"images", images}}));
  auto screen = f.open(1);
  auto grid = std::dynamic_pointer_cast<YQDetailImageContentCell>(f.cell(1, 0));
  ASSERT_TRUE(grid);
  // Taps the last picture and not the first, so that page 3 in the viewer cannot be mistaken for a
  // default of 0.
  ASSERT_TRUE(f.driver.tap(grid->imageViews()[3]));
  f.driver.advance(1);
  ASSERT_EQ(screen->fckPhotos().size(), 4u);
  ASSERT_EQ(screen->fckThumbPhotos().size(), 4u);
  EXPECT_EQ(screen->fckPhotos()[3]->url, "http://127.0.0.1:1/full3.png");
  const auto& view = grid->imageViews()[3];
  // The full photo records where the tapped picture lies on screen, and the thumb photo below
  // takes the image that the picture shows.
  EXPECT_EQ(screen->fckPhotos()[3]->originalRect, view->convertRectTo(view->bounds(), nullptr));
  EXPECT_EQ(screen->fckThumbPhotos()[3]->image, view->image());
  auto viewer = f.driver.findClass<FCKPhotoView>();
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->pageControl()->currentPage(), 3);
  FCKPhotoView& shown = *viewer;
  EXPECT_EQ(screen->numberPhotosForPhotoView(shown), 4);
  // With four photos the valid indexes are 0 to 3; one past the end and one before the start both
  // give null.
  EXPECT_FALSE(screen->photoForIndex(shown, 4));
  EXPECT_FALSE(screen->thumbPhotoForIndex(shown, -1));
  // Closes the viewer and lets it finish before the fixture goes away.
  viewer->dismiss();
  f.driver.advance(2);
}
