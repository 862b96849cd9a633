/*
 * Opens web page screens in a navigation stack and plays the part of the page inside them: ending
 * or failing a load, following a link, posting a message. A WebWorld selects production mode and
 * configures the service hosts, whose parent domain decides which pages receive the token cookie
 * and which may open the share panel. Tests then read the recorded requests, the navigation item,
 * the panel and the opened URLs. A load stays pending until the test reports its end, so tests
 * that need a loaded page call pageFinishesLoading first.
 */
#include <gtest/gtest.h>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/net/Error.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Window.h"
#include "service/YQAccessToken.h"
#include "share/YQShareAppView.h"
#include "shell/YQURLComponents.h"
#include "shell/YQWebViewController.h"

namespace {
using platform::NavigationActionPolicy;

// A navigation stack in a window, with the service's hosts of the configuration.
struct WebWorld {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::NavigationController> nav;

  WebWorld() {
    auto& config = platform::Config::shared();
    // The cookie domain is derived from these hosts: api.syw.example gives .syw.example in
    // production, api.test-syw.example gives .test-syw.example in test mode.
    config.set("service.production", "https://api.syw.example");
    config.set("service.test", "http://api.test-syw.example");
    // The mode is set through a static call, so every new world puts it back to production in case
    // an earlier test case changed it.
    YQGlobalConfig::setProductionMode(true);
    nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
  }
  std::shared_ptr<YQWebViewController> open(std::optional<std::string> url,
                                            std::optional<std::string> title = std::nullopt) {
    auto page = std::make_shared<YQWebViewController>(std::move(url), std::move(title));
    nav->pushViewController(page, true);
    // Lets the animated push finish; by the time open returns, a page with a usable address has
    // issued its first request.
    driver.advance(1);
    return page;
  }
};

TEST(YQWebViewController, CookieOnlyForTheServicesOwnHttpsPages) {
  struct Case {
    bool production;
    std::optional<std::string> token;
    std::string url;
    bool cookie;
  };
  // The cookie needs a token, https and a host inside the current mode's domain. The lookalikes
  // each miss the host rule differently: syw.example.evil.example merely starts with the domain,
  // evilsyw.example ends with it but has no dot before it, and text in the query or in front of an
  // @ is not the host at all. Upper case passes because host names compare without case.
  const std::vector<Case> cases = {
      {true, "tok", "https://www.syw.example/activity/1", true},
      {true, "tok", "https://syw.example/a", true},
      {true, "tok", "https://WWW.SYW.EXAMPLE/a", true},
      {true, "tok", "http://www.syw.example/a", false},
      {true, "tok", "https://syw.example.evil.example/a", false},
      {true, "tok", "https://evilsyw.example/a", false},
      {true, "tok", "https://evil.example/?to=www.syw.example", false},
      {true, "tok", "https://www.syw.example@evil.example/a", false},
      {true, "tok", "https://www.test-syw.example/a", false},
      {true, std::nullopt, "https://www.syw.example/a", false},
      {false, "tok", "https://www.test-syw.example/a", true},
      {false, "tok", "https://www.syw.example/a", false},
  };
  for (const auto& c : cases) {
    WebWorld world;
    // Mode and token have to be set before open, since the request is already recorded when it
    // returns.
    YQGlobalConfig::setProductionMode(c.production);
    // The case without a token saves nothing, so it relies on the new world not carrying over the
    // token of the case before.
    if (c.token) YQAccessToken::manager().save(c.token);
    auto page = world.open(c.url);
    const auto& requests = page->wkWebView()->loadedRequests();
    ASSERT_EQ(requests.size(), 1u) << c.url;
    const auto& request = requests[0];
    EXPECT_EQ(request.url, c.url);
    // The client type and user agent go out with every request here, even to foreign hosts; the
    // cookie alone is restricted.
    EXPECT_EQ(request.valueForHeader("X-YW-Client-Type"), "syw-ios") << c.url;
    EXPECT_NE(request.valueForHeader("User-Agent").value_or("").find("syw-ios"), std::string::npos);
    EXPECT_DOUBLE_EQ(request.timeoutInterval, 30);
    if (c.cookie) {
      EXPECT_EQ(request.valueForHeader("Cookie"), "YWSID=tok") << c.url;
    } else {
      EXPECT_FALSE(request.valueForHeader("Cookie")) << c.url;
    }
    // Depends on the mode and not on the page: it stays the same for a foreign address.
    EXPECT_EQ(YQWebViewController::cookieDomain(),
              c.production ? ".syw.example" : ".test-syw.example");
  }
}

TEST(YQWebViewController, DomainsOfServiceHosts) {
  // The first label is dropped if at least two remain: a.b.syw.example becomes b.syw.example, but
  // syw.example and localhost stay whole. A numeric address is also kept whole, although it has
  // four parts, and the result is in lower case.
  const std::vector<std::pair<std::string, std::string>> parents = {
      {"api.syw.example", "syw.example"}, {"a.b.syw.example", "b.syw.example"},
      {"syw.example", "syw.example"},     {"localhost", "localhost"},
      {"127.0.0.1", "127.0.0.1"},         {"API.Syw.Example", "syw.example"},
  };
  for (const auto& [host, parent] : parents) {
    EXPECT_EQ(YQURLComponents::parentDomain(host), parent) << host;
  }
  EXPECT_TRUE(YQURLComponents::isHostInDomain("m.syw.example", "syw.example"));
  // The match has to begin at a dot, so sharing the ending is not enough. An empty host or an
  // empty domain gives false.
  EXPECT_FALSE(YQURLComponents::isHostInDomain("xsyw.example", "syw.example"));
  EXPECT_FALSE(YQURLComponents::isHostInDomain("", "syw.example"));
  EXPECT_FALSE(YQURLComponents::isHostInDomain("syw.example", ""));
}

TEST(YQWebViewController, TitleWhileLoadingThenThePagesOwn) {
  WebWorld world;
  auto page = world.open("https://www.syw.example/a");
  // No end of loading has been reported yet, so the placeholder is still showing.
  EXPECT_EQ(page->navigationItem()->title(), "加载中...");
  page->wkWebView()->pageFinishesLoading("活动页");
  EXPECT_EQ(page->navigationItem()->title(), "活动页");

  // A title given by the caller wins over both the placeholder and the page's own title.
  auto titled = world.open("https://www.syw.example/b", "协议");
  EXPECT_EQ(titled->navigationItem()->title(), "协议");
  titled->wkWebView()->pageFinishesLoading("页面");
  EXPECT_EQ(titled->navigationItem()->title(), "协议");
}

TEST(YQWebViewController, RefreshReloadsTheFirstAddressWithItsCookie) {
  WebWorld world;
  // Saved before opening, so that the first load and the later refresh can both carry it.
  YQAccessToken::manager().save("tok");
  auto page = world.open("https://www.syw.example/start");
  auto web = page->wkWebView();
  web->pageFinishesLoading("start");
  EXPECT_EQ(web->pageActivatesLink("https://www.syw.example/next"), NavigationActionPolicy::Allow);
  web->pageFinishesLoading("next");
  // The two calls together stand for the user's pull: one starts the spinner, the other triggers
  // the reload.
  page->refreshControl()->beginRefreshing();
  page->refreshControl()->sendActions(platform::ControlEventValueChanged);
  // The three requests are the first load, the followed link and the refresh, which goes back to
  // the start address and not to the page last shown.
  ASSERT_EQ(web->loadedRequests().size(), 3u);
  EXPECT_EQ(web->loadedRequests().back().url, "https://www.syw.example/start");
  EXPECT_EQ(web->loadedRequests().back().valueForHeader("Cookie"), "YWSID=tok");
  // A link followed inside the page does not get the cookie.
  EXPECT_FALSE(web->loadedRequests()[1].valueForHeader("Cookie"));
  // The spinner stops once the reload has finished, so the refresh needs this report to come to an
  // end.
  web->pageFinishesLoading("start");
  EXPECT_FALSE(page->refreshControl()->isRefreshing());
}

TEST(YQWebViewController, StoreLinksGoToTheSystemNewWindowLinksOpenAnotherPage) {
  WebWorld world;
  auto page = world.open("https://www.syw.example/a");
  auto web = page->wkWebView();
  web->pageFinishesLoading("a");
  const std::string store = "https://apps.store.example/cn/app/syw/id1000000001";
  // Cancel keeps the web view where it was, while the address is handed to the system instead.
  EXPECT_EQ(web->pageActivatesLink(store), NavigationActionPolicy::Cancel);
  EXPECT_EQ(web->url(), "https://www.syw.example/a");
  ASSERT_EQ(platform::Application::shared().openedURLs().size(), 1u);
  EXPECT_EQ(platform::Application::shared().openedURLs()[0], store);

  // A link without a target frame asks for a new window. The web view refuses the navigation, and
  // a second web screen is pushed with that address.
  EXPECT_EQ(web->pageActivatesLink("https://other.example/x", /*hasTargetFrame=*/false),
            NavigationActionPolicy::Cancel);
  world.driver.advance(1);
  auto further = std::dynamic_pointer_cast<YQWebViewController>(world.nav->topViewController());
  ASSERT_TRUE(further);
  EXPECT_NE(further, page);
  EXPECT_EQ(further->requestUrl(), "https://other.example/x");
  // No title is passed on, so the new screen is free to take the title of its page.
  EXPECT_FALSE(further->nTitle());
}

TEST(YQWebViewController, ShareMessagesOnlyFromTheServicesPages) {
  struct Case {
    std::string name;
    std::string origin;
    nlohmann::json body;
    bool shown;
  };
  const nlohmann::json full = {{"title", "好书"}, {"share_url", "https://www.syw.example/s/1"}};
  // The panel needs an https origin in the service's domain and a body that is an object with a
  // share_url and a title that is not blank. The last three rows use a good origin and a full
  // body, so the message name alone makes the difference.
  const std::vector<Case> cases = {
      {"yw_shareContent", "https://www.syw.example", full, true},
      {"yw_shareContent", "https://evil.example", full, false},
      {"yw_shareContent", "http://www.syw.example", full, false},
      {"yw_shareContent", "https://www.syw.example", {{"title", "好书"}}, false},
      {"yw_shareContent", "https://www.syw.example", {{"share_url", "https://x"}}, false},
      {"yw_shareContent", "https://www.syw.example", {{"title", " "}, {"share_url", "u"}}, false},
      {"yw_shareContent", "https://www.syw.example", nlohmann::json::array({full}), false},
      {"yw_alert", "https://www.syw.example", full, false},
      {"yw_pasteboard", "https://www.syw.example", full, false},
      {"yw_showHUD", "https://www.syw.example", full, false},
  };
  for (const auto& c : cases) {
    WebWorld world;
    auto page = world.open("https://www.syw.example/a");
    // True for all these names even when nothing is shown, whereas yw_other further down gives
    // false. Delivery therefore says nothing about whether the content was accepted.
    EXPECT_TRUE(page->wkWebView()->pagePostsMessage(c.name, c.body, c.origin)) << c.name;
    // The panel object exists either way; being in a window is what tells that it is on screen.
    EXPECT_EQ(page->shareView()->window() != nullptr, c.shown)
        << c.name << " " << c.origin << " " << c.body.dump();
  }

  WebWorld world;
  auto page = world.open("https://www.syw.example/a");
  page->wkWebView()->pagePostsMessage(
      "yw_shareContent", {{"title", "好书"}, {"share_url", "https://www.syw.example/s/1"}},
      "https://m.syw.example");
  auto panel = page->shareView();
  EXPECT_EQ(panel->shareTitle, "好书");
  EXPECT_EQ(panel->shareUrl, "https://www.syw.example/s/1");
  // Optional fields that the message leaves out stay unset and do not turn into empty strings.
  EXPECT_FALSE(panel->shareText);
  EXPECT_FALSE(panel->shareImageUrl);
  EXPECT_EQ(panel->presentedController(), page);
  EXPECT_FALSE(page->wkWebView()->pagePostsMessage("yw_other", {}, "https://www.syw.example"));
}

TEST(YQWebViewController, BackWalksThePageHistoryThenLeavesAndRightItemFollows) {
  WebWorld world;
  auto page = std::make_shared<YQWebViewController>("https://www.syw.example/1", std::nullopt);
  auto item = platform::BarButtonItem::withTitle("更多", platform::BarButtonItemStyle::Plain);
  // Set before the push, because the screen has to remember this very item, take it away deeper in
  // the history and put the same object back on the first page.
  page->navigationItem()->setRightBarButtonItem(item);
  world.nav->pushViewController(page, true);
  world.driver.advance(1);
  auto web = page->wkWebView();
  web->pageFinishesLoading("1");
  EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), item);
  for (const char* next : {"https://www.syw.example/2", "https://www.syw.example/3"}) {
    web->pageActivatesLink(next);
    web->pageFinishesLoading(next);
  }
  // Two links deep, at page 3, the item is gone.
  EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());

  auto back = page->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(back);
  // The tap goes to the button inside the back item. The same button serves for all three taps, so
  // it has to stay in use while the history shrinks.
  auto button = std::dynamic_pointer_cast<platform::Button>(back->customView());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(platform::ControlStateNormal), "返回");
  world.driver.tap(button);
  world.driver.advance(1);
  EXPECT_EQ(web->url(), "https://www.syw.example/2");
  // Page 2 still has a page before it, so the item stays away until page 1 is reached.
  EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
  world.driver.tap(button);
  world.driver.advance(1);
  EXPECT_EQ(web->url(), "https://www.syw.example/1");
  EXPECT_EQ(page->navigationItem()->rightBarButtonItem(), item);
  EXPECT_EQ(world.nav->topViewController(), page);
  // No earlier page is left in the history, so this tap leaves the screen itself.
  world.driver.tap(button);
  world.driver.advance(1);
  EXPECT_NE(world.nav->topViewController(), page);
}

TEST(YQWebViewController, OverlayWhileLoadingAndSoundsPausedOnLeaving) {
  WebWorld world;
  auto page = world.open("https://www.syw.example/a");
  EXPECT_TRUE(page->loadingView());
  // A failed load removes the overlay too, yet the page still counts as not loaded, which matters
  // at the end of this test.
  page->wkWebView()->pageFailsLoading(platform::Error::net(platform::Error::kTimedOut, "slow"));
  EXPECT_FALSE(page->loadingView());

  // Pushed on top of the first screen, which stays in the stack and is uncovered again by the pop
  // below.
  auto loaded = world.open("https://www.syw.example/b");
  loaded->wkWebView()->pageFinishesLoading("b");
  EXPECT_FALSE(loaded->loadingView());
  world.nav->popViewController(true);
  world.driver.advance(1);
  // The test's own pointer keeps the popped screen alive, so its scripts can still be read.
  // Exactly one is expected: leaving pauses the sounds once, and nothing else was run.
  const auto& scripts = loaded->wkWebView()->evaluatedScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], "soundManager.pauseAll();");

  // Coming back to the page that never loaded shows the overlay again.
  EXPECT_EQ(world.nav->topViewController(), page);
  EXPECT_TRUE(page->loadingView());
}

TEST(YQWebViewController, NoAddressLoadsNothing) {
  // A missing address, text that is no address and a path without a host are treated alike:
  // requestUrl stays empty and no request is made, but the given title still appears.
  for (std::optional<std::string> url :
       {std::optional<std::string>(), std::optional<std::string>("not an address"),
        std::optional<std::string>("/relative/path")}) {
    WebWorld world;
    auto page = world.open(url, "空白");
    EXPECT_FALSE(page->requestUrl());
    EXPECT_TRUE(page->wkWebView()->loadedRequests().empty());
    EXPECT_EQ(page->navigationItem()->title(), "空白");
  }
}

}  // namespace
