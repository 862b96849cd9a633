/*
 * Checks how the content detail screen shows a record whose body is a web page: which addresses
 * load, how the row follows the page's height, and what a failure, a tapped link or leaving does.
 * A test queues a detail answer and opens the screen through the fixture, then acts as the page on
 * the screen's web view by finishing, failing or posting a size. Where the screen reacts to the
 * page, the driver runs before the result is read.
 */
#include <gtest/gtest.h>

#include <limits>

#include "DetailFixture.h"
#include "content/YQDetailWebBody.h"
#include "content/YQDetailWebViewContentCell.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"

using nlohmann::json;

namespace {
constexpr const char* kPage = "https://pages.example/articles/7";

struct WebFixture : DetailFixture {
  // Type 3 puts a player above the body; the default 4 has the body in the section's first row.
  // The answer is queued first because open() makes the screen ask for it.
  std::shared_ptr<YQContentDetailViewController> openArticle(const std::string& content = kPage,
                                                             const std::string& type = "4") {
    answerDetail(detailJson({{"is_html", "1"}, {"content", content}, {"content_type", type}}));
    return open(2);
  }
  // Asks the screen for the height instead of measuring a cell, so the row need not be visible.
  // The body is in section 1, at row 1 when an audio player takes row 0 and at row 0 otherwise.
  double bodyHeight() {
    const int row = screen->detailModel()->contentType() == 3 ? 1 : 0;
    return *screen->heightForRowAtIndexPath(*screen->tableView(),
                                            platform::IndexPath::forRow(row, 1));
  }
  void reportHeight(const json& body) {
    screen->wkWebView()->pagePostsMessage("documentSizeNotification", body,
                                          "https://pages.example");
    driver.settle();
  }
};
}  // namespace

TEST(ContentDetailWebBody, LoadsTheArticleWithItsScriptUnderTheOverlay) {
  WebFixture f;
  auto screen = f.openArticle();
  auto web = screen->wkWebView();
  ASSERT_EQ(web->loadedRequests().size(), 1u);
  EXPECT_EQ(web->loadedRequests()[0].url, kPage);
  EXPECT_DOUBLE_EQ(web->loadedRequests()[0].timeoutInterval, 30);
  const auto& scripts = web->configuration().userContentController->userScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].source, YQDetailWebBody::kSizeScript);
  EXPECT_EQ(scripts[0].injectionTime, platform::UserScriptInjectionTime::AtDocumentEnd);
  EXPECT_TRUE(scripts[0].forMainFrameOnly);
  EXPECT_FALSE(web->scrollView()->isScrollEnabled());
  auto hud = platform::ProgressHUD::hudFor(screen->view());
  ASSERT_TRUE(hud);
  EXPECT_DOUBLE_EQ(hud->offset().y, f.nav->navigationBar()->frame().height() - 80);
  EXPECT_EQ(web->tag(), YQDetailWebViewContentCell::kWebViewTag);
  // 29 is what the row adds around the page: 0 + 29 here, 420 + 29 = 449 once a page reports 420.
  EXPECT_NEAR(f.bodyHeight(), 29, 0.001) << "collapsed until the page tells its height";

  web->pageFinishesLoading("Article");
  f.driver.advance(1);
  EXPECT_FALSE(platform::ProgressHUD::hudFor(screen->view()));
}

TEST(ContentDetailWebBody, OnlyWebAddressesLoad) {
  // Three other schemes and one address with no scheme at all, each refused without a request, an
  // overlay or a message.
  const std::vector<std::string> bodies{"javascript:alert(1)", "file:///etc/passwd",
                                        "ftp://files.example/a", "pages.example/a"};
  for (const auto& body : bodies) {
    WebFixture f;
    auto screen = f.openArticle(body);
    EXPECT_TRUE(screen->wkWebView()->loadedRequests().empty()) << body;
    EXPECT_FALSE(platform::ProgressHUD::hudFor(screen->view())) << body;
    EXPECT_NEAR(f.bodyHeight(), 29, 0.001);
    EXPECT_TRUE(f.messages().empty());
  }
  WebFixture empty;
  auto screen = empty.openArticle("  ");
  EXPECT_TRUE(screen->wkWebView()->loadedRequests().empty());
  EXPECT_DOUBLE_EQ(screen->contentWebViewHeight(), 0);
  EXPECT_NEAR(empty.bodyHeight(), 29, 0.001);
}

TEST(ContentDetailWebBody, HeightMessagesGrowTheRowAndBadOnesChangeNothing) {
  WebFixture f;
  auto screen = f.openArticle();
  f.reportHeight({{"width", 375}, {"height", 420}});
  EXPECT_NEAR(f.bodyHeight(), 449, 0.001);
  auto cell = f.cell(1, 0);
  ASSERT_TRUE(cell);
  // The page starts 15 down, which leaves 14 of the 29 below it: 15 + 420 + 14 = 449.
  EXPECT_EQ(screen->wkWebView()->frame(), (platform::Rect{0, 15, 375, 420}));
  // In turn: no height, a negative one, text, null, and a body that is not an object. Each follows
  // a good 420, so a row that took one of them as 0 would show 29.
  for (const json& bad : {json{{"width", 375}}, json{{"height", -5}}, json{{"height", "tall"}},
                          json{{"height", nullptr}}, json("420")}) {
    f.reportHeight(bad);
    EXPECT_NEAR(f.bodyHeight(), 449, 0.001) << bad.dump();
  }
  // Zero, unlike the bad values, is a height the screen accepts, so the row closes to 0 + 29.
  f.reportHeight({{"height", 0}});
  EXPECT_NEAR(f.bodyHeight(), 29, 0.001);

  // An audio record's body sits under its player: 32 of margins.
  WebFixture audio;
  audio.openArticle(kPage, "3");
  audio.reportHeight({{"height", 100}});
  EXPECT_NEAR(audio.bodyHeight(), 132, 0.001);
}

TEST(ContentDetailWebBody, AReloadClosesTheRowUntilThePageTellsItsHeightAgain) {
  WebFixture f;
  auto screen = f.openArticle();
  f.reportHeight({{"height", 420}});
  EXPECT_NEAR(f.bodyHeight(), 449, 0.001);
  // Loading again drops the old 420, so the row is 29 until the new page reports. The video detail
  // screen differs here: it keeps the old height.
  screen->loadContents();
  f.settle();
  EXPECT_EQ(screen->wkWebView()->loadedRequests().size(), 2u);
  EXPECT_NEAR(f.bodyHeight(), 29, 0.001);
}

// A page that sends no size message (as pages read without a renderer) is laid out when it
// finishes: the row shows the whole body before any scroll.
TEST(ContentDetailWebBody, TheRowOpensToThePagesHeightWhenItFinishes) {
  WebFixture f;
  auto screen = f.openArticle();
  EXPECT_NEAR(f.bodyHeight(), 29, 0.001);
  // The content size is set before the page finishes, because finishing is when the screen takes
  // the height from it: 640 + 29 = 669.
  screen->wkWebView()->scrollView()->setContentSize({375, 640});
  screen->wkWebView()->pageFinishesLoading("Article");
  f.driver.advance(1);
  EXPECT_NEAR(f.bodyHeight(), 669, 0.001);
  auto cell = f.cell(1, 0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(screen->wkWebView()->frame(), (platform::Rect{0, 15, 375, 640}));
}

TEST(ContentDetailWebBody, ScrollingGrowsTheRowToThePagesScrollHeight) {
  WebFixture f;
  std::vector<json> many;
  for (int id = 1; id <= 8; ++id) many.push_back(commentJson(id));
  f.answerComments("0", page(many, "-1"));
  auto screen = f.openArticle();
  f.reportHeight({{"height", 300}});
  screen->wkWebView()->pageFinishesLoading("Article");
  f.driver.advance(1);
  EXPECT_DOUBLE_EQ(screen->contentWebViewHeight(), 300);
  // The page grows after it finished (a picture came in): the next scroll grows the row.
  screen->wkWebView()->scrollView()->setContentSize({375, 900});
  ASSERT_TRUE(f.driver.scroll(screen->tableView(), {0, 30}));
  f.driver.settle();
  EXPECT_DOUBLE_EQ(screen->contentWebViewHeight(), 900);
  EXPECT_NEAR(f.bodyHeight(), 929, 0.001);
  auto cell = f.cell(1, 0);
  ASSERT_TRUE(cell);
  int webViews = 0;
  for (const auto& view : cell->contentView()->subviews()) {
    if (view->tag() == YQDetailWebViewContentCell::kWebViewTag) ++webViews;
  }
  EXPECT_EQ(webViews, 1) << "a refilled row holds one web view";
}

TEST(ContentDetailWebBody, AFailureHidesTheOverlayAndSaysSo) {
  // A page can fail before its content starts to arrive (provisional) or after; both have to end
  // the same way, with the overlay gone and one message.
  for (bool provisional : {false, true}) {
    WebFixture f;
    auto screen = f.openArticle();
    screen->wkWebView()->pageFailsLoading(platform::Error("NSURLErrorDomain", -1001, "timed out"),
                                          provisional);
    f.driver.advance(2);
    EXPECT_FALSE(platform::ProgressHUD::hudFor(screen->view()));
    EXPECT_EQ(f.messages(), (std::vector<std::string>{"获取详情内容失败"}));
  }
}

TEST(ContentDetailWebBody, TappedLinksLeaveForTheSystemOnlyWhenTheyAreWebAddresses) {
  WebFixture f;
  auto screen = f.openArticle();
  auto& application = platform::Application::shared();
  // The application object is shared by the whole test run, so openings are counted from where
  // earlier tests left off.
  const auto before = application.openedURLs().size();
  struct Case {
    std::string url;
    bool opened;
  };
  const std::vector<Case> cases{{"https://shop.example/b", true},
                                {"http://shop.example/c", true},
                                {"tel:10086", false},
                                {"syw://yw/content/detail?id=1&type=1", false},
                                {"javascript:alert(1)", false}};
  std::size_t opened = before;
  for (const auto& c : cases) {
    auto decision = screen->wkWebView()->pageActivatesLink(c.url);
    f.driver.settle();
    ASSERT_TRUE(decision) << c.url;
    // Even a link that goes to the system is cancelled in the web view; otherwise the page would
    // also move off the article.
    EXPECT_EQ(*decision, platform::NavigationActionPolicy::Cancel) << c.url;
    if (c.opened) ++opened;
    ASSERT_EQ(application.openedURLs().size(), opened) << c.url;
    if (c.opened) {
      EXPECT_EQ(application.openedURLs().back(), c.url);
    }
  }
  EXPECT_EQ(screen->wkWebView()->url(), kPage) << "the body stays on the article";
}

TEST(ContentDetailWebBody, LeavingPausesThePagesSound) {
  WebFixture f;
  auto screen = f.openArticle();
  f.driver.goBack();
  f.driver.advance(1);
  // The test still holds the screen after it is popped, so its web view can be asked what it ran.
  const auto& scripts = screen->wkWebView()->evaluatedScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], "soundManager.pauseAll();");
}

TEST(ContentDetailWebBody, DeveloperExtrasFollowTheDebugFlagOnly) {
  struct Case {
    bool debug;
    bool production;
    bool extras;
  };
  for (const auto& c :
       {Case{false, true, false}, Case{true, false, true}, Case{false, false, false}}) {
    WebFixture f;
    // The flags go in before the screen opens, so the web view's configuration is built with them.
    // Only the presence of the preference key is compared, and it follows debug: production alone
    // changes nothing between the first and last case.
    YQGlobalConfig::setEnableDebug(c.debug);
    YQGlobalConfig::setProductionMode(c.production);
    auto screen = f.openArticle();
    const auto& preferences = screen->wkWebView()->configuration().preferences;
    EXPECT_EQ(preferences.count("developerExtrasEnabled") == 1, c.extras)
        << c.debug << c.production;
    // The flags are global, so they are put back for the tests that follow.
    YQGlobalConfig::setEnableDebug(false);
    YQGlobalConfig::setProductionMode(false);
  }
}
