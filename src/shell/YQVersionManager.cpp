#include "shell/YQVersionManager.h"

#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/Config.h"
#include "platform/base/Dates.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "records/YQVersionModel.h"
#include "service/YQVersionApi.h"
#include "shell/YQVersionText.h"

namespace {
// The size of the body text style, in which the release notes are shown.
constexpr double kBodyFontSize = 17;
}  // namespace

YQVersionManager& YQVersionManager::sharedManager() {
  // Never released: a check started from a background thread may still use it at exit.
  static YQVersionManager* shared = new YQVersionManager();
  return *shared;
}

YQVersionManager::YQVersionManager() = default;
YQVersionManager::~YQVersionManager() = default;

YQVersionApi& YQVersionManager::versionApi() {
  if (!versionApi_) versionApi_ = std::make_unique<YQVersionApi>();
  return *versionApi_;
}

void YQVersionManager::resetForTesting(bool checkStarted) { checkStarted_ = checkStarted; }

void YQVersionManager::checkLatestVersion() {
  platform::BackgroundPool::shared().async([this] {
    // Once per process: a failed query waits for the next launch.
    if (checkStarted_.exchange(true)) return;
    versionApi().getLatestVersion(
        [this](std::shared_ptr<YQVersionModel> latest) { didReceiveLatestVersion(latest); });
  });
}

void YQVersionManager::didReceiveLatestVersion(const std::shared_ptr<YQVersionModel>& latest) {
  if (!latest || !latest->version) return;
  const std::string version = *latest->version;
  const std::string description = latest->version_desc.value_or("");
  // `is_force` plays no part: both actions are always offered.
  if (!isNewVersionWithServerVersion(version, appLocalVersion())) return;
  if (todayIsShowed()) return;
  platform::MainQueue::shared().async(
      [this, version, description] { showUpdateView(version, description); });
}

std::string YQVersionManager::appLocalVersion() { return YQVersionText::appLocalVersion(); }

bool YQVersionManager::isNewVersionWithServerVersion(const std::string& serverVersion,
                                                     const std::string& localVersion) {
  return platform::Text::compareNumeric(serverVersion, localVersion) > 0;
}

bool YQVersionManager::todayIsShowed() {
  const auto today = platform::Dates::format(platform::Dates::now(), kDatePattern);
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.stringForKey(kShownDateKey) == today) return true;
  defaults.setString(kShownDateKey, today);
  return false;
}

std::string YQVersionManager::appStorePageURL() {
  auto& config = platform::Config::shared();
  return config.string("appStore.web") + "/cn/app/" + config.string("appStore.slug") + "/id" +
         config.string("appStoreId");
}

void YQVersionManager::showUpdateView(const std::string& version, const std::string& newFeature) {
  auto alert = platform::AlertController::make(
      platform::Text::format("发现书芽屋 v%@新版", {version}), std::nullopt);
  platform::ParagraphStyle paragraph;
  paragraph.alignment = platform::TextAlignment::Left;
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(kBodyFontSize);
  attributes.paragraphStyle = paragraph;
  alert->setAttributedMessage(platform::AttributedString(newFeature, attributes));
  alert->addAction(platform::AlertAction::make("暂不升级", platform::AlertActionStyle::Cancel));
  alert->addAction(platform::AlertAction::make(
      "立即升级", platform::AlertActionStyle::Default, [](const auto&...) {
        platform::MainQueue::shared().after(
            kOpenStoreDelay, [] { platform::Application::shared().openURL(appStorePageURL()); });
      }));
  auto root = YQTool::keyRootViewController();
  if (!root) return;
  root->present(alert, true);
}
