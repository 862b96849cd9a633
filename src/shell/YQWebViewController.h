#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

class YQShareAppView;
namespace platform {
class BarButtonItem;
class ProgressHUD;
class RefreshControl;
}  // namespace platform

// One web address shown inside the application. The first request (and every refresh) names
// the client and, for the service's own HTTPS pages, carries the access token as the cookie
// "YWSID"; links that want a new window open a further page; store links go to the system; the
// service's pages may ask for the share panel.
class YQWebViewController : public platform::ViewController,
                            public platform::NavigationDelegate,
                            public platform::ScriptMessageHandler {
 public:
  static constexpr const char* kCookieName = "YWSID";
  static constexpr const char* kClientType = "syw-ios";
  static constexpr const char* kPauseSoundsScript = "soundManager.pauseAll();";
  static constexpr double kTimeout = 30;
  // Below this part loaded when the screen appears, the progress overlay shows.
  static constexpr double kOverlayProgress = 0.8;

  // An address that is no absolute address loads nothing.
  YQWebViewController(std::optional<std::string> url, std::optional<std::string> title);
  ~YQWebViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void setupViews();
  void setupCustomBackItem();
  void loadRequest();
  void startLoading();
  void endLoading();
  void goBack();
  void yw_shareContent(const nlohmann::json& message);
  static std::optional<std::string> stringForObject(const nlohmann::json& value);

  // The cookie's domain (with its leading dot) as the mode says, and whether an address is one
  // of the service's own HTTPS pages, the only ones that get the cookie and may send messages.
  static std::string cookieDomain();
  static bool isServicePage(const std::string& url);

  // platform::NavigationDelegate
  void decidePolicyForNavigationAction(
      platform::WebView& webView, const platform::NavigationAction& action,
      std::function<void(platform::NavigationActionPolicy)> decide) override;
  void didStartProvisionalNavigation(platform::WebView& webView) override;
  void didFinishNavigation(platform::WebView& webView) override;
  void didFailProvisionalNavigation(platform::WebView& webView,
                                    const platform::Error& error) override;
  void didFailNavigation(platform::WebView& webView, const platform::Error& error) override;
  // platform::ScriptMessageHandler
  void didReceiveScriptMessage(platform::UserContentController& controller,
                               const platform::ScriptMessage& message) override;

  const std::shared_ptr<platform::WebView>& wkWebView();
  const std::shared_ptr<YQShareAppView>& shareView();
  const std::shared_ptr<platform::RefreshControl>& refreshControl();
  const std::shared_ptr<platform::ProgressHUD>& loadingView() const { return loadingView_; }
  const std::optional<std::string>& requestUrl() const { return requestUrl_; }
  const std::optional<std::string>& nTitle() const { return nTitle_; }
  const std::shared_ptr<platform::BarButtonItem>& rightItem() const { return rightItem_; }

 private:
  std::weak_ptr<YQWebViewController> weakSelf();
  void endRefreshing();

  std::shared_ptr<platform::WebView> wkWebView_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::optional<std::string> requestUrl_;
  std::shared_ptr<platform::RefreshControl> refreshControl_;
  std::shared_ptr<platform::ProgressHUD> loadingView_;
  std::optional<std::string> nTitle_;
  std::shared_ptr<platform::BarButtonItem> rightItem_;
};
