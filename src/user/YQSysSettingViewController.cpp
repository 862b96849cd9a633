/*
 * Shows a fixed table of settings in which the row titles also serve as keys. keysArray gives the
 * layout, titleAt turns an index path into a title, and that title picks the cell class, the
 * detail text and the action on a tap. Actions push another screen, open the store page, clear the
 * caches or ask before signing out. Details such as the cache size are worked out again each time
 * a row is displayed, so reloading a row is enough to refresh it.
 */
#include "user/YQSysSettingViewController.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include "account/YQBindMobileViewController.h"
#include "account/YQChangePasswodViewController.h"
#include "account/YQLogin_RegisterViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/PushClient.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "publish/YQUploadManager.h"
#include "records/YQUserModel.h"
#include "service/YQAccessToken.h"
#include "service/YQAccountOutbox.h"
#include "user/YQFeedbackViewController.h"
#include "user/YQSysLogoutCell.h"
#include "user/YQSysSettingCell.h"

using platform::IndexPath;

namespace {
// These strings are both shown and compared, so a row's text must be changed here and not at its
// places of use.
constexpr const char* kMobile = "手机号";
constexpr const char* kPassword = "修改密码";
constexpr const char* kCache = "清除缓存";
constexpr const char* kAbout = "关于我们";
constexpr const char* kFeedback = "意见反馈";
constexpr const char* kReview = "去评分";
constexpr const char* kSignOut = "退出登录";
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
// A grouped table shows the default height for a footer of 0: the least positive height hides it.
const double kLeastHeight = std::numeric_limits<double>::min();
}  // namespace

// The outer list holds the sections and the inner lists their rows. A new title also needs an
// entry in runAction, or tapping its row does nothing.
std::vector<std::vector<std::string>> YQSysSettingViewController::keysArray() const {
  return {{kMobile, kPassword, kCache}, {kAbout, kFeedback, kReview}, {kSignOut}};
}

// The host comes from the configuration, by production or test mode, and the current version is
// added as the v parameter.
std::string YQSysSettingViewController::aboutURL() {
  const auto host = platform::Config::shared().string(
      YQGlobalConfig::isProductionMode() ? "about.production" : "about.test");
  return host + kAboutPath + "?v=" + YQGlobalConfig::currentVersion();
}

std::string YQSysSettingViewController::reviewURL() {
  const auto& config = platform::Config::shared();
  return config.string("appStore.web") + kReviewPath + "?id=" + config.string("appStoreId") +
         "&pageNumber=0&sortOrdering=1&type=Purple+Software&mt=8";
}

std::string YQSysSettingViewController::cacheSizeText() {
  // Only the image part is rounded down to whole megabytes. With 3.7 megabytes of images and 1.25
  // reported for the temporary folder, the sum is 3 + 1.25 and the row shows 4.25M.
  const double images = std::floor(
      static_cast<double>(platform::ImageLoader::shared().diskCacheSize()) / kBytesPerMegabyte);
  const double size = YQTool::getCacheSizeWithFilePath(platform::Folders::temporary()) + images;
  char text[64];
  std::snprintf(text, sizeof text, "%.2fM", size);
  return text;
}

// Clears the image cache and the temporary folder, and reports success only if both worked. A
// failure with the images does not stop the second step, as the results are combined at the end.
bool YQSysSettingViewController::clearCaches() {
  auto& images = platform::ImageLoader::shared();
  images.clearDisk();
  std::error_code ec;
  // When the check itself fails, exists returns false and sets ec. Without the test of ec, such a
  // failure would count as a cleared cache.
  const bool imagesCleared = !std::filesystem::exists(images.diskCachePath(), ec) && !ec;
  // Videos waiting for upload lie in the temporary folder: the queue registers them first,
  // even before it has been started in this process.
  YQUploadManager::manager().loadStoredTasks();
  const bool temporaryCleared = YQTool::clearCacheWithFilePath(platform::Folders::temporary());
  return imagesCleared && temporaryCleared;
}

// Drops the local account first, then stops the work that belongs to it, saves the settings, tells
// the outside services and finally replaces the root screen. It uses no member of this screen, so
// it does not depend on the screen staying alive.
void YQSysSettingViewController::signOut() {
  YQGlobalConfig::removeUser();
  YQGlobalConfig::removeAllBaby();
  YQAccessToken::manager().clear();
  // Nothing of this account is sent, looked for or deleted while it is signed out.
  YQAccountOutbox::signedOut();
  // The upload under way stops; its task waits for this user's next sign-in.
  YQUploadManager::manager().userDidSignOut();
  // A restart after this must land on the sign-in screen.
  platform::UserDefaults::standard().synchronize();
  platform::StatisticsClient::shared().profileSignOff();
  // The alias is removed so that this device is no longer addressed by it. The empty callback
  // means that sign-out neither waits for the result nor reacts to it.
  platform::PushClient::shared().setAlias(std::nullopt, [](int, const std::string&) {});
  auto signIn = std::make_shared<YQLogin_RegisterViewController>();
  // The root is replaced, not pushed onto, so there is no way back from sign-in to the signed-out
  // user's screens.
  YQTool::changeRootViewController(platform::NavigationController::make(signIn));
}

void YQSysSettingViewController::viewDidLoad() {
  setTitle("设置");
  tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Grouped);
  // Both classes are registered before the data source is set, because cellForRowAtIndexPath
  // dequeues by these two identifiers.
  tableView_->registerCellClass<YQSysLogoutCell>(YQSysLogoutCell::reuseIdentifier());
  tableView_->registerCellClass<YQSysSettingCell>(YQSysSettingCell::reuseIdentifier());
  auto self = std::static_pointer_cast<YQSysSettingViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
  tableView_->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
}

void YQSysSettingViewController::viewDidAppear(bool) {
  // The mobile number and the cache size may have changed on another screen.
  tableView_->reloadData();
}

// Section 1, item 2 gives "去评分". A path outside the layout gives an empty string, which matches no
// key, so callers need no range check of their own.
std::string YQSysSettingViewController::titleAt(const IndexPath& path) const {
  const auto keys = keysArray();
  if (path.section < 0 || path.section >= static_cast<int>(keys.size())) return {};
  const auto& rows = keys[path.section];
  if (path.item < 0 || path.item >= static_cast<int>(rows.size())) return {};
  return rows[path.item];
}

int YQSysSettingViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(keysArray().size());
}

int YQSysSettingViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const auto keys = keysArray();
  if (section < 0 || section >= static_cast<int>(keys.size())) return 0;
  return static_cast<int>(keys[section].size());
}

platform::TableViewCellPtr YQSysSettingViewController::cellForRowAtIndexPath(
    platform::TableView& table, const IndexPath& path) {
  // Only the sign-out row has its own class; the others share the cell with a detail label, which
  // willDisplayCell relies on.
  const bool signOutRow = titleAt(path) == kSignOut;
  return table.dequeueReusableCell(
      signOutRow ? YQSysLogoutCell::reuseIdentifier() : YQSysSettingCell::reuseIdentifier(), path);
}

std::optional<double> YQSysSettingViewController::heightForFooterInSection(platform::TableView&,
                                                                           int) {
  return kLeastHeight;
}

void YQSysSettingViewController::willDisplayCell(platform::TableView&,
                                                 platform::TableViewCell& cell,
                                                 const IndexPath& path) {
  const auto title = titleAt(path);
  cell.textLabel()->setText(title);
  if (title == kMobile) {
    auto user = YQGlobalConfig::user();
    // The user record is read only when a valid mobile number is stored. The number is passed
    // through hideMobile before it is shown.
    cell.detailTextLabel()->setText(YQBindMobileViewController::hasValidStoredMobile()
                                        ? YQTool::hideMobile(user->mobile_phone.value_or("")) +
                                              "(已绑定)"
                                        : "去绑定");
  } else if (title == kCache) {
    // Measured each time this row is displayed, so the figure follows a clearing as soon as the
    // row is reloaded.
    cell.detailTextLabel()->setText(cacheSizeText());
  } else if (auto detail = cell.detailTextLabel()) {
    // A reused cell may still hold another row's detail.
    detail->setText("");
  }
}

void YQSysSettingViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                         const IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  runAction(titleAt(path), path);
}

void YQSysSettingViewController::push(const std::shared_ptr<platform::ViewController>& screen) {
  if (!screen) return;
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// Looks the title up in a table of actions built for this call. The chosen action runs before the
// method returns, so capturing this directly is enough; work that finishes later, as in
// clearCacheAt, takes a weak pointer instead.
void YQSysSettingViewController::runAction(const std::string& title, const IndexPath& path) {
  const std::map<std::string, std::function<void()>> actions = {
      {kMobile,
       [this] {
         // A number that is already bound leaves the row without an action.
         if (YQBindMobileViewController::hasValidStoredMobile()) return;
         auto bind = std::make_shared<YQBindMobileViewController>();
         bind->progress = 0;
         push(bind);
       }},
      {kPassword, [this] { push(std::make_shared<YQChangePasswodViewController>()); }},
      {kCache, [this, path] { clearCacheAt(path); }},
      {kAbout,
       [this] {
         // The page maker may be unset, in which case the tap opens nothing.
         if (auto& maker = YQScreenMakers::webPage()) push(maker(aboutURL(), kAbout));
       }},
      {kFeedback, [this] { push(std::make_shared<YQFeedbackViewController>()); }},
      {kReview, [] { platform::Application::shared().openURL(reviewURL()); }},
      {kSignOut, [this] { askSignOut(); }},
  };
  if (auto it = actions.find(title); it != actions.end()) it->second();
}

void YQSysSettingViewController::clearCacheAt(const IndexPath& path) {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // The caches are cleared while the message is being chosen, before it is shown. The row is
  // reloaded in the completion, after a failure too, since part of the files may be gone and the
  // size changed.
  YQTool::showCompleteMessage(clearCaches() ? "清除成功" : "清除失败", [weak, path] {
    auto screen = std::static_pointer_cast<YQSysSettingViewController>(weak.lock());
    if (screen && screen->tableView_) {
      screen->tableView_->reloadRows({path});
    }
  });
}

// Only the second button signs out; cancelling has no handler and leaves the account as it is.
void YQSysSettingViewController::askSignOut() {
  auto alert = platform::AlertController::make("你确定要退出当前登录？", std::nullopt);
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  alert->addAction(platform::AlertAction::make("退出", platform::AlertActionStyle::Default,
                                               [](platform::AlertAction&) { signOut(); }));
  present(alert, true);
}
