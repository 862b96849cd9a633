#include "shell/YQWebViewController.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "foundation/YQURL.h"
#include "platform/base/Config.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "service/YQAccessToken.h"
#include "share/YQShareAppView.h"
#include "shell/YQURLComponents.h"

namespace {
constexpr const char* kLoadingTitle = "加载中...";
const char* const kMessageNames[] = {"yw_shareContent", "yw_alert", "yw_pasteboard", "yw_showHUD"};

std::string serviceHost() {
  auto base = platform::Config::shared().string(
      YQGlobalConfig::isProductionMode() ? "service.production" : "service.test");
  auto components = YQURLComponents::parse(base);
  return components ? components->host : std::string();
}

// The service's own web domain: the service host's parent domain.
std::string serviceDomain() {
  auto host = serviceHost();
  return host.empty() ? host : YQURLComponents::parentDomain(host);
}
}  // namespace

YQWebViewController::YQWebViewController(std::optional<std::string> url,
                                         std::optional<std::string> title)
    : nTitle_(std::move(title)) {
  if (url) requestUrl_ = yq_URLWithObject(*url);
  setTitle(nTitle_);
}

YQWebViewController::~YQWebViewController() = default;

std::weak_ptr<YQWebViewController> YQWebViewController::weakSelf() {
  return std::static_pointer_cast<YQWebViewController>(shared_from_this());
}

std::string YQWebViewController::cookieDomain() { return "." + serviceDomain(); }

bool YQWebViewController::isServicePage(const std::string& url) {
  auto components = YQURLComponents::parse(url);
  return components && components->scheme == "https" &&
         YQURLComponents::isHostInDomain(components->host, serviceDomain());
}

std::optional<std::string> YQWebViewController::stringForObject(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  return platform::Text::describe(value);
}

// ---- Life cycle

void YQWebViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setupViews();
  loadRequest();
}

void YQWebViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
  platform::ViewController::viewWillAppear(animated);
}

void YQWebViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  if (wkWebView()->estimatedProgress() < kOverlayProgress) startLoading();
}

void YQWebViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  // The page's own sounds stop when the user leaves it.
  wkWebView()->evaluateJavaScript(kPauseSoundsScript);
  endLoading();
}

// ---- Views

const std::shared_ptr<platform::WebView>& YQWebViewController::wkWebView() {
  if (!wkWebView_) {
    platform::WebViewConfiguration configuration;
    auto self = weakSelf().lock();
    for (const char* name : kMessageNames) {
      configuration.userContentController->addScriptMessageHandler(self, name);
    }
    configuration.applicationNameForUserAgent = kClientType;
    wkWebView_ = std::make_shared<platform::WebView>(view()->bounds(), configuration);
    wkWebView_->setBackgroundColor(yq_backgroundColor());
    wkWebView_->setNavigationDelegate(self);
  }
  return wkWebView_;
}

const std::shared_ptr<YQShareAppView>& YQWebViewController::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  return shareView_;
}

const std::shared_ptr<platform::RefreshControl>& YQWebViewController::refreshControl() {
  if (!refreshControl_) {
    refreshControl_ = std::make_shared<platform::RefreshControl>();
    auto weak = weakSelf();
    refreshControl_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->loadRequest();
        },
        platform::ControlEventValueChanged);
  }
  return refreshControl_;
}

void YQWebViewController::setupViews() {
  view()->setBackgroundColor(yq_backgroundColor());
  setTitle(nTitle_);
  view()->addSubview(wkWebView());
  wkWebView()->makeConstraints(
      [this](platform::ConstraintMaker& make) { make.edges().equalTo(view()); });
  wkWebView()->scrollView()->addSubview(refreshControl());
  rightItem_ = navigationItem()->rightBarButtonItem();
  setupCustomBackItem();
}

void YQWebViewController::setupCustomBackItem() {
  auto button = platform::Button::make(platform::ButtonType::Custom);
  button->setImage(platform::Image::named("navigation-back"));
  button->setTitle("返回");
  button->setTitleColor(platform::Color::black());
  button->titleLabel()->setFont(platform::Font::system(17));
  button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Right);
  button->setImageEdgeInsets({0, -10, 0, 0});
  button->sizeToFit();
  auto weak = weakSelf();
  button->addTarget(
      [weak](platform::Control&) {
        if (auto self = weak.lock()) self->goBack();
      },
      platform::ControlEventTouchUpInside);
  navigationItem()->setLeftBarButtonItem(platform::BarButtonItem::withCustomView(button));
}

// ---- Loading

void YQWebViewController::loadRequest() {
  if (!requestUrl_) return;
  platform::HttpRequest request(*requestUrl_);
  request.cachePolicy = platform::CachePolicy::UseProtocolCachePolicy;
  request.timeoutInterval = kTimeout;
  request.setValue(kClientType, "X-YW-Client-Type");
  // The token signs the user in to the service's own pages, and to no one else's.
  auto token = YQAccessToken::manager().accessToken();
  if (!YQTool::isEmptyString(token) && isServicePage(*requestUrl_)) {
    request.setValue(std::string(kCookieName) + "=" + *token, "Cookie");
  }
  wkWebView()->loadRequest(std::move(request));
}

void YQWebViewController::startLoading() {
  if (loadingView_) return;
  loadingView_ = platform::ProgressHUD::showAdded(view(), true);
  loadingView_->setRemoveFromSuperViewOnHide(true);
}

void YQWebViewController::endLoading() {
  if (!loadingView_) return;
  loadingView_->hideAnimated(true);
  loadingView_.reset();
}

void YQWebViewController::endRefreshing() {
  if (refreshControl_) refreshControl_->endRefreshing();
}

void YQWebViewController::goBack() {
  if (wkWebView()->canGoBack()) {
    wkWebView()->goBack();
  } else if (auto nav = navigationController()) {
    nav->popViewController(true);
  }
}

// ---- Navigation

void YQWebViewController::decidePolicyForNavigationAction(
    platform::WebView&, const platform::NavigationAction& action,
    std::function<void(platform::NavigationActionPolicy)> decide) {
  const std::string& url = action.request.url;
  if (!action.hasTargetFrame) {
    // A link that wants a new window opens a further page here.
    decide(platform::NavigationActionPolicy::Cancel);
    if (auto nav = navigationController()) {
      nav->pushViewController(std::make_shared<YQWebViewController>(url, std::nullopt), true);
    }
    return;
  }
  const auto storePages = platform::Config::shared().string("appStore.web") + "/cn/app/";
  if (platform::Text::startsWith(url, storePages)) {
    decide(platform::NavigationActionPolicy::Cancel);
    platform::Application::shared().openURL(url);
    return;
  }
  decide(platform::NavigationActionPolicy::Allow);
}

void YQWebViewController::didStartProvisionalNavigation(platform::WebView&) {
  if (YQTool::isEmptyString(nTitle_)) setTitle(kLoadingTitle);
}

void YQWebViewController::didFinishNavigation(platform::WebView& webView) {
  view()->setNeedsLayout();
  endRefreshing();
  endLoading();
  if (YQTool::isEmptyString(nTitle_)) setTitle(webView.title());
  navigationItem()->setRightBarButtonItem(webView.canGoBack() ? nullptr : rightItem_);
}

void YQWebViewController::didFailProvisionalNavigation(platform::WebView&, const platform::Error&) {
  endRefreshing();
  endLoading();
}

void YQWebViewController::didFailNavigation(platform::WebView&, const platform::Error&) {
  endRefreshing();
  endLoading();
}

// ---- Messages of the page

void YQWebViewController::didReceiveScriptMessage(platform::UserContentController&,
                                                  const platform::ScriptMessage& message) {
  // Only the service's own pages may drive the application.
  if (!isServicePage(message.origin)) return;
  if (!message.body.is_object()) return;
  if (message.name == "yw_shareContent") yw_shareContent(message.body);
  // "yw_alert", "yw_pasteboard" and "yw_showHUD" are accepted and do nothing.
}

void YQWebViewController::yw_shareContent(const nlohmann::json& message) {
  auto read = [&message](const char* key) {
    return message.contains(key) ? stringForObject(message[key]) : std::nullopt;
  };
  auto title = read("title");
  auto shareUrl = read("share_url");
  auto content = read("content");
  auto imageUrl = read("image_url");
  if (YQTool::isEmptyString(title) || YQTool::isEmptyString(shareUrl)) return;
  auto& panel = shareView();
  panel->shareUrl = shareUrl;
  panel->shareTitle = title;
  panel->shareText = content;
  panel->shareImageUrl = imageUrl;
  panel->show();
}
