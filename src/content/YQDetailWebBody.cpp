#include "content/YQDetailWebBody.h"

#include <cmath>
#include <limits>

#include "content/YQDetailRowKit.h"
#include "content/YQDetailWebViewContentCell.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ScrollView.h"

namespace {
bool isWebAddress(const std::string& address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}
}  // namespace

std::shared_ptr<YQDetailWebBody> YQDetailWebBody::make(Owner owner) {
  return std::make_shared<YQDetailWebBody>(Passkey{}, std::move(owner));
}

YQDetailWebBody::YQDetailWebBody(Passkey, Owner owner) : owner_(std::move(owner)) {}

const platform::WebViewPtr& YQDetailWebBody::webView() {
  if (webView_) return webView_;
  platform::WebViewConfiguration configuration;
  configuration.userContentController->addUserScript(
      {kSizeScript, platform::UserScriptInjectionTime::AtDocumentEnd, true});
  configuration.userContentController->addScriptMessageHandler(shared_from_this(), kMessageName);
  // Page inspection is a debugging aid: it follows the debug flag alone.
  if (YQGlobalConfig::isEnableDebug()) configuration.preferences["developerExtrasEnabled"] = true;
  const auto screen = platform::Display::main().size();
  webView_ = std::make_shared<platform::WebView>(platform::Rect{0, 0, screen.width, screen.height},
                                                 std::move(configuration));
  webView_->scrollView()->setScrollEnabled(false);
  webView_->scrollView()->setBounces(false);
  webView_->setNavigationDelegate(shared_from_this());
  return webView_;
}

void YQDetailWebBody::load(const std::optional<std::string>& content) {
  if (YQTool::isEmptyString(content)) return;
  if (!owner_.keepsHeightOnLoad) height_ = std::numeric_limits<double>::min();
  if (!isWebAddress(*content)) return;
  platform::HttpRequest request(*content);
  request.timeoutInterval = kTimeout;
  webView()->loadRequest(std::move(request));
  auto host = owner_.hostView ? owner_.hostView() : nullptr;
  if (!host) return;
  loadHUD_ = platform::ProgressHUD::showAdded(host, true);
  loadHUD_->setOffset({0, owner_.overlayOffset ? owner_.overlayOffset() : 0});
}

void YQDetailWebBody::place(platform::TableViewCell& cell) {
  const auto& view = webView();
  if (!cell.contentView()->viewWithTag(YQDetailWebViewContentCell::kWebViewTag)) {
    view->setTag(YQDetailWebViewContentCell::kWebViewTag);
    cell.contentView()->addSubview(view);
  }
  view->setFrame({0, 15, YQDetailRowKit::screenWidth(), height_});
}

double YQDetailWebBody::pageHeight() const {
  return webView_ ? webView_->scrollView()->contentSize().height : 0;
}

void YQDetailWebBody::tableDidScroll() {
  if (!webView_) return;
  if (height_ < pageHeight()) {
    height_ = pageHeight();
    if (owner_.reloadRow) owner_.reloadRow();
  }
  webView_->setNeedsLayout();
}

void YQDetailWebBody::pause() {
  if (webView_) webView_->evaluateJavaScript(kPauseScript);
}

void YQDetailWebBody::decidePolicyForNavigationAction(
    platform::WebView&, const platform::NavigationAction& action,
    std::function<void(platform::NavigationActionPolicy)> decide) {
  if (action.navigationType != platform::NavigationType::LinkActivated) {
    decide(platform::NavigationActionPolicy::Allow);
    return;
  }
  // Only web addresses leave for the system; other schemes could start anything.
  const auto& url = action.request.url;
  auto& application = platform::Application::shared();
  if (isWebAddress(url) && application.canOpenURL(url)) application.openURL(url);
  decide(platform::NavigationActionPolicy::Cancel);
}

void YQDetailWebBody::didFinishNavigation(platform::WebView& view) {
  if (loadHUD_) loadHUD_->hideAnimated(true);
  view.setNeedsDisplay();
  // The page is laid out when it finishes: its row opens to it at once, not at the first scroll
  // (a page that reports its size by message may still change it).
  if (pageHeight() > height_) {
    height_ = pageHeight();
    if (owner_.reloadRow) owner_.reloadRow();
  }
}

void YQDetailWebBody::failed() {
  if (loadHUD_) loadHUD_->hideAnimated(true);
  YQTool::showMessage(kFailureMessage);
}

void YQDetailWebBody::didFailNavigation(platform::WebView&, const platform::Error&) { failed(); }

void YQDetailWebBody::didFailProvisionalNavigation(platform::WebView&, const platform::Error&) {
  failed();
}

void YQDetailWebBody::didReceiveScriptMessage(platform::UserContentController&,
                                              const platform::ScriptMessage& message) {
  if (message.name != kMessageName || !message.body.is_object()) return;
  const auto found = message.body.find("height");
  if (found == message.body.end() || !found->is_number()) return;
  const double reported = found->get<double>();
  if (!std::isfinite(reported) || reported < 0) return;
  height_ = reported;
  if (owner_.reloadRow) owner_.reloadRow();
}
