/*
 * Starts the application and hands later system events to the parts that deal with them. Launch
 * runs the patch step first, then builds the window, chooses its first root screen and registers
 * the share, statistics and push clients. Callbacks that come afterwards mostly forward to the
 * patch step, the upload and offline managers or the push client. An opened link, the background
 * session's completion handler and the rotation flag are kept on the delegate, where other code
 * reaches them through shared().
 */
#include "shell/AppDelegate.h"

#include <chrono>
#include <thread>
#include <utility>

#include "account/YQLogin_RegisterViewController.h"
#include "content/YQContentDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQNetMonitor.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "platform/base/Config.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/PushClient.h"
#include "platform/services/SocialShareClient.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "publish/YQUploadManager.h"
#include "shell/YQLanuchGuideViewController.h"
#include "shell/YQMainViewController.h"
#include "shell/YQPatchScreens.h"
#include "shell/YQURLComponents.h"
#include "shell/YQWebViewController.h"
#include "store/YQOfflineManager.h"
#include "user/YQUserHomepageViewController.h"

using platform::Config;

AppDelegate::AppDelegate() = default;

// The cast gives null when the application has no delegate or one of another type, so callers test
// the result before using it.
std::shared_ptr<AppDelegate> AppDelegate::shared() {
  return std::dynamic_pointer_cast<AppDelegate>(platform::Application::shared().delegate());
}

bool AppDelegate::didFinishLaunching(platform::Application&, const nlohmann::json& options) {
  // The patch step comes first on every launch, before anything else is set up; the screens a
  // script may open are known before it runs.
  YQPatchScreens::registerScreens();
  // Either drops the installed script, when the crash count left by the previous start is above
  // zero, or runs it and asks for a newer one. Launch goes on in both cases.
  hotFix_.launchStep();
  return launchSequence(options);
}

bool AppDelegate::launchSequence(const nlohmann::json& options) {
  // Made now, the upload queue registers every user's stored videos as in use before anything
  // can clear the cache, and the offline store is handed to the signed-in account before any
  // screen asks it.
  YQUploadManager::manager();
  YQOfflineManager::manager();
  window_ = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window_->setBackgroundColor(yq_backgroundColor());
  // The makers must be in place before the first root screen is built below, since a screen may
  // call them from then on.
  handScreenMakers();

  YQGlobalConfig::setEnableDebug(false);
  // Set ahead of its readers: the choice of root screen below and the push client's start in
  // registerOutsideClients().
  YQGlobalConfig::setProductionMode(true);

  // Bars take the appearance when they are made, so it is set before the first screen is.
  setupAppearance();
  std::shared_ptr<platform::ViewController> root;
  // Tested before the user id, so a signed-in user too gets the guide first on a new build.
  if (YQGlobalConfig::isNewBuildVersion()) {
    root = std::make_shared<YQLanuchGuideViewController>();
    if (!YQGlobalConfig::isProductionMode()) YQGlobalConfig::removeUser();
  } else if (YQGlobalConfig::userId()) {
    root = std::make_shared<YQMainViewController>();
  } else {
    // The sign-in screen is wrapped in a navigation controller, which currentDisplayController()
    // looks through to find the screen on top.
    root = platform::NavigationController::make(std::make_shared<YQLogin_RegisterViewController>());
  }
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();

  // One picture, one cache entry: the port, query and fragment of its address do not count.
  platform::ImageLoader::shared().setCacheKeyFilter(YQURLComponents::imageCacheKey);
  registerOutsideClients(options);
  YQNetMonitor::manager().startMonitoring();

  // The launch image stays a moment; tests run on the manual clock and do not wait.
  if (!platform::MainQueue::shared().isManualClock()) {
    // This blocks the launching thread, so work already queued for it waits out the half second as
    // well.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return true;
}

// Each maker builds a new screen per call and captures nothing, so it holds no screen or delegate
// alive.
void AppDelegate::handScreenMakers() {
  // The sign-in screens end on the main tab screen; several screens below open the web page.
  YQScreenMakers::mainScreen() = [] { return std::make_shared<YQMainViewController>(); };
  YQScreenMakers::webPage() = [](const std::optional<std::string>& url,
                                 const std::optional<std::string>& title) {
    return std::make_shared<YQWebViewController>(url, title);
  };
  YQScreenMakers::userHomepage() = [](const std::string& userId) {
    return std::make_shared<YQUserHomepageViewController>(userId);
  };
  YQScreenMakers::contentDetail() = [](int type, const std::string& contentId) {
    return std::make_shared<YQContentDetailViewController>(type, contentId);
  };
  // The delegate is looked up at each call, not when the maker is handed out; without one the
  // answer is null.
  YQScreenMakers::displayedScreen() = [] {
    auto delegate = shared();
    return delegate ? delegate->currentDisplayController() : nullptr;
  };
}

void AppDelegate::setupAppearance() {
  auto& nav = platform::NavigationBar::appearance();
  // The decimal point matters: 250.0 / 255 is about 0.98, a near white, while 250 / 255 in
  // integers would be 0.
  nav.barTintColor = platform::Color::white(250.0 / 255);
  nav.translucent = false;
  nav.tintColor = platform::Color::white(0.2);
  nav.titleTextAttributes.foregroundColor = platform::Color::white(0.2);
  nav.titleTextAttributes.font = platform::Font::system(17);
  nav.backIndicatorImage = platform::Image::named("navigation-back");
  nav.backIndicatorTransitionMaskImage = platform::Image::named("navigation-back");

  auto& item = platform::BarButtonItem::appearance();
  item.backButtonTitleOffset = {-5, 1};
  item.titleTextAttributes.font = platform::Font::system(17);

  auto& tab = platform::TabBar::appearance();
  tab.barTintColor = platform::Color::white(250.0 / 255);
  tab.tintColor = yq_themeColor();
}

void AppDelegate::registerOutsideClients(const nlohmann::json& options) {
  auto& config = Config::shared();
  // One key serves two clients: the share registration and the statistics start below.
  auto appKey = config.string("statistics.appKey");
  platform::ShareRegistration share;
  share.appKey = appKey;
  share.wechatAppId = config.string("share.wechatAppId");
  share.wechatAppSecret = config.string("share.wechatAppSecret");
  share.qqAppId = config.string("share.qqAppId");
  share.qqAppKey = config.string("share.qqAppKey");
  share.weiboAppKey = config.string("share.weiboAppKey");
  share.weiboAppSecret = config.string("share.weiboAppSecret");
  share.weiboRedirectURL = config.string("share.redirectUrl");
  share.webSiteURL = config.string("web.production");
  platform::SocialShareClient::shared().registerApp(share);

  platform::StatisticsClient::shared().start(appKey, /*batchSending=*/true);

  auto& push = platform::PushClient::shared();
  push.registerForRemoteNotifications({"badge", "sound", "alert"});
  // The launch options go along so that the push client sees what the application was started
  // with.
  push.start(options, config.string("push.appKey"), config.string("push.channel"),
             YQGlobalConfig::isProductionMode());
}

void AppDelegate::didBecomeActive(platform::Application& app) {
  app.setIconBadgeNumber(0);
  platform::PushClient::shared().resetBadge();
  // Asks only when the last recorded check is older than the check interval. If the launch check
  // is still under way, checkUpdate() returns without starting a second.
  hotFix_.yq_checkUpdate();
}

void AppDelegate::willTerminate(platform::Application&) {
  // Clears the crash count, so an orderly end is not taken for a crash. Launch raises the count
  // from 0 to 1 and a timer clears it after 5 seconds; quitting after 2 seconds without this call
  // would leave 1, and the next launch would roll the script back.
  hotFix_.willTerminate();
  YQUploadManager::manager().applicationWillTerminate();
}

bool AppDelegate::openURL(platform::Application&, const std::string& url, const std::string&) {
  auto colon = url.find(':');
  if (colon != std::string::npos && url.substr(0, colon) == kScheme) {
    // Stored before the notification is posted, so that an observer can read it at once through
    // opendURL(). A later link replaces one still waiting.
    opendURL_ = url;
    platform::NotificationCenter::defaultCenter().post(kOpenURLNotification);
    return true;
  }
  return platform::SocialShareClient::shared().handleOpenURL(url);
}

unsigned AppDelegate::supportedInterfaceOrientations(platform::Application&,
                                                     const std::shared_ptr<platform::Window>&) {
  // Portrait until enableDeviceOrientation() sets the flag; the value is read anew at each
  // request.
  return allowsRotation_ ? platform::OrientationAll : platform::OrientationPortrait;
}

void AppDelegate::didRegisterForRemoteNotifications(const std::string& deviceToken) {
  platform::PushClient::shared().registerDeviceToken(deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const std::string& error) {
  platform::Log::info("did Fail To Register For Remote Notifications With Error: " + error);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload) {
  platform::Log::info("receive notification = " + payload.dump());
  platform::PushClient::shared().handleRemoteNotification(payload);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload,
                                               const std::function<void(FetchResult)>& completion) {
  platform::PushClient::shared().handleRemoteNotification(payload);
  // Reports new data as soon as the payload is handed over, whatever the push client does with it.
  // The test is needed because calling an empty std::function throws.
  if (completion) completion(FetchResult::NewData);
}

void AppDelegate::didReceiveLocalNotification(const nlohmann::json& notification) {
  platform::PushClient::shared().showLocalNotificationAtFront(notification);
}

void AppDelegate::handleEventsForBackgroundURLSession(const std::string&,
                                                      std::function<void()> completionHandler) {
  // Stored before the session is made below, since the session's events lead to the handler being
  // asked for.
  backgoundSessionCompletionHandler = std::move(completionHandler);
  // The download manager calls the handler (and clears it here) once the session's waiting
  // events are in; the session is made now so that they arrive.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  auto& offline = YQOfflineManager::manager();
  offline.setBackgroundCompletionHandlerSource([weak]() -> std::function<void()> {
    auto self = weak.lock();
    if (!self) return nullptr;
    // Taking and clearing in one step means a second request gets an empty function, so the same
    // handler is not handed out twice.
    return std::exchange(self->backgoundSessionCompletionHandler, nullptr);
  });
  offline.backgroundSession();
}

// Looks through at most two containers: a navigation controller at the root, or a tab controller
// and then the navigation controller in its selected tab. A selected tab without navigation is
// itself the answer, as is a root that is neither container. Before launch has made the window the
// result is null.
std::shared_ptr<platform::ViewController> AppDelegate::currentDisplayController() const {
  if (!window_) return nullptr;
  auto root = window_->rootViewController();
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(root)) {
    return nav->visibleViewController();
  }
  if (auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(root)) {
    auto selected = tabs->selectedViewController();
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(selected)) {
      return nav->visibleViewController();
    }
    return selected;
  }
  return root;
}

// Only sets the flag that supportedInterfaceOrientations() reads, and does nothing when shared()
// is null. Rotation stays allowed until disableDeviceOrientation() is called, so a screen that
// enables it has to pair the two.
void AppDelegate::enableDeviceOrientation() {
  if (auto delegate = shared()) delegate->setAllowsRotation(true);
}

void AppDelegate::disableDeviceOrientation() {
  if (auto delegate = shared()) delegate->setAllowsRotation(false);
}
