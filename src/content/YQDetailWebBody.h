#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"

// The article body of a detail screen: one web view that does not scroll by itself and whose
// row grows to the page's height, reported by a script injected into the page. Links tapped
// in the page leave the application (http and https only); the page never follows them.
class YQDetailWebBody : public platform::NavigationDelegate,
                        public platform::ScriptMessageHandler,
                        public std::enable_shared_from_this<YQDetailWebBody> {
  struct Passkey {};

 public:
  static constexpr const char* kMessageName = "documentSizeNotification";
  static constexpr const char* kSizeScript =
      "function webkitDocumentHeight (){var body=document.body,html=document.documentElement;"
      "var height=Math.max(body.scrollHeight,body.offsetHeight,html.clientHeight,"
      "html.scrollHeight,html.offsetHeight);return height;} window.onload = function(){"
      "window.webkit.messageHandlers.documentSizeNotification.postMessage({width:document.width,"
      "height:webkitDocumentHeight()});};";
  static constexpr const char* kPauseScript = "soundManager.pauseAll();";
  static constexpr const char* kFailureMessage = "获取详情内容失败";
  static constexpr double kTimeout = 30;

  // What the body asks of its screen: the view the overlay covers, the overlay's vertical
  // offset from that view's centre, a reload of the body's row, and whether a new load keeps
  // the height the page reported before (else the row closes until the page reports again).
  struct Owner {
    std::function<platform::ViewPtr()> hostView;
    std::function<double()> overlayOffset;
    std::function<void()> reloadRow;
    bool keepsHeightOnLoad = false;
  };

  static std::shared_ptr<YQDetailWebBody> make(Owner owner);
  YQDetailWebBody(Passkey, Owner owner);

  // Made on first read.
  const platform::WebViewPtr& webView();
  bool hasWebView() const { return webView_ != nullptr; }
  double height() const { return height_; }
  const std::shared_ptr<platform::ProgressHUD>& loadHUD() const { return loadHUD_; }

  // Starts loading a body address (nothing for an empty one; only http and https load).
  void load(const std::optional<std::string>& content);
  // Puts the web view into a row (once per row, tag 10086) at the stored height.
  void place(platform::TableViewCell& cell);
  // The table scrolled: the row grows when the page has become taller.
  void tableDidScroll();
  // The screen goes away: audio in the page pauses.
  void pause();

  void decidePolicyForNavigationAction(
      platform::WebView&, const platform::NavigationAction& action,
      std::function<void(platform::NavigationActionPolicy)> decide) override;
  void didFinishNavigation(platform::WebView&) override;
  void didFailNavigation(platform::WebView&, const platform::Error&) override;
  void didFailProvisionalNavigation(platform::WebView&, const platform::Error&) override;
  void didReceiveScriptMessage(platform::UserContentController&,
                               const platform::ScriptMessage& message) override;

 private:
  void failed();
  double pageHeight() const;

  Owner owner_;
  platform::WebViewPtr webView_;
  double height_ = 0;
  std::shared_ptr<platform::ProgressHUD> loadHUD_;
};
