#include "shell/YQHotFix.h"

#include <cstdio>
#include <ctime>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/HttpSession.h"
#include "platform/services/PatchScriptEngine.h"
#include "service/YQHotFixApi.h"
#include "shell/YQRSAManager.h"
#include "shell/YQVersionText.h"

namespace {
platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

double secondsSince1970() {
  auto& queue = platform::MainQueue::shared();
  // The manual clock of tests counts from 0; the program's clock is the real time.
  return queue.isManualClock() ? queue.now() : static_cast<double>(std::time(nullptr));
}

std::optional<std::string> textOf(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object() || !answer.contains(key) || answer[key].is_null()) return std::nullopt;
  return platform::Text::describe(answer[key]);
}
}  // namespace

YQHotFix::YQHotFix() = default;
YQHotFix::~YQHotFix() = default;

void YQHotFix::launchStep() {
  if (didAppShouldRollBack()) {
    addCurrentVersionToBlackList();
    platform::PatchScriptEngine::shared().discardAllPatches();
    clearLocalScript();
    return;
  }
  startHotFix();
}

void YQHotFix::yq_checkUpdate() {
  if (!isChecked()) checkUpdate();
}

void YQHotFix::startHotFix() {
  evaluateScript();
  checkUpdate();
}

void YQHotFix::evaluateScript() {
  if (isBlackList()) return;
  auto script = sourceString();
  if (!script) return;
  auto& engine = platform::PatchScriptEngine::shared();
  engine.start();
  engine.evaluate(*script);
}

YQHotFixApi& YQHotFix::hotFixApi() {
  if (!hotFixApi_) hotFixApi_ = std::make_unique<YQHotFixApi>();
  return *hotFixApi_;
}

void YQHotFix::checkUpdate() {
  std::weak_ptr<bool> alive = alive_;
  auto handle = [this, alive](const std::optional<nlohmann::json>& answer) {
    if (alive.expired() || !answer) return;
    auto version = textOf(*answer, "version");
    auto url = textOf(*answer, "url");
    auto limit = answer->is_object() && answer->contains("pre_version") ? (*answer)["pre_version"]
                                                                        : nlohmann::json();
    if (!isTargetVersion(limit)) return;
    updateLastCheckTime();
    // The version and the signature are recorded only with a script that passed the check.
    auto sign = textOf(*answer, "rsa");
    if (version && isNewVersion(*version) && url && sign) downloadFile(*url, *version, *sign);
  };
  if (query_) {
    query_(handle);
    return;
  }
  hotFixApi().checkPatchUpdate([handle](nlohmann::json answer) {
    // Null only when no answer came at all.
    handle(answer.is_null() ? std::nullopt : std::optional<nlohmann::json>(std::move(answer)));
  });
}

bool YQHotFix::didAppShouldRollBack() {
  auto count = getCrashCount();
  setCrashCount(count + 1);
  std::weak_ptr<bool> alive = alive_;
  platform::MainQueue::shared().after(5, [this, alive] {
    if (!alive.expired()) setCrashCount(0);
  });
  return count > 0;
}

long long YQHotFix::getCrashCount() const { return defaults().integerForKey(kCrashCountKey); }

void YQHotFix::setCrashCount(long long count) {
  defaults().setInteger(kCrashCountKey, count);
  defaults().synchronize();
}

bool YQHotFix::isChecked() const {
  return secondsSince1970() - defaults().doubleForKey(kLastCheckKey) < kCheckInterval;
}

void YQHotFix::updateLastCheckTime() {
  defaults().setDouble(kLastCheckKey, secondsSince1970());
  defaults().synchronize();
}

bool YQHotFix::isTargetVersion(const nlohmann::json& limit) const {
  // An answer without a limit does not apply.
  if (!limit.is_string() && !limit.is_number()) return false;
  auto local = YQVersionText::appLocalVersion();
  return platform::Text::compareNumeric(local, platform::Text::describe(limit)) <= 0;
}

bool YQHotFix::isNewVersion(const nlohmann::json& version) const {
  if (YQTool::isEmptyString(version)) return false;
  auto installed = installedVersion();
  return !installed ||
         platform::Text::compareNumeric(platform::Text::describe(version), *installed) > 0;
}

void YQHotFix::clearLocalScript() {
  std::error_code ignored;
  std::filesystem::remove(jsLocalPath(), ignored);
  defaults().removeObjectForKey(kVersionKey);
  defaults().synchronize();
}

void YQHotFix::addCurrentVersionToBlackList() {
  if (auto version = installedVersion()) {
    defaults().setString(kBlackListKey, *version);
  } else {
    defaults().removeObjectForKey(kBlackListKey);
  }
}

bool YQHotFix::isBlackList() const {
  auto version = installedVersion();
  return version && defaults().stringForKey(kBlackListKey) == version;
}

std::optional<std::string> YQHotFix::signString() const {
  return defaults().stringForKey(kSignKey);
}

void YQHotFix::saveSignString(const std::optional<std::string>& sign) {
  if (!sign) return;
  defaults().setString(kSignKey, *sign);
  defaults().synchronize();
}

std::optional<std::string> YQHotFix::installedVersion() const {
  return defaults().stringForKey(kVersionKey);
}

std::filesystem::path YQHotFix::jsLocalPath() {
  return platform::Folders::documents() / "hotfix.js";
}

std::optional<std::string> YQHotFix::sourceString() {
  auto file = jsLocalPath();
  if (!std::filesystem::exists(file)) return std::nullopt;
  if (!validateSource(file, signString())) return std::nullopt;
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return std::nullopt;
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  std::fclose(in);
  return text;
}

bool YQHotFix::validateSource(const std::filesystem::path& file,
                              const std::optional<std::string>& sign) {
  auto digest = fileMD5(file);
  if (digest && YQRSAManager::manager().verifyString(*digest, sign)) return true;
  if (file == jsLocalPath()) clearLocalScript();
  return false;
}

std::optional<std::string> YQHotFix::fileMD5(const std::filesystem::path& file) {
  return platform::Crypto::md5HexOfFile(file);
}

void YQHotFix::downloadFile(const std::string& url, const std::string& version,
                            const std::string& sign) {
  if (!platform::Text::startsWith(url, "http://") && !platform::Text::startsWith(url, "https://"))
    return;
  platform::HttpRequest request(url);
  request.cachePolicy = platform::CachePolicy::ReloadIgnoringLocalCacheData;
  request.timeoutInterval = 30;
  std::weak_ptr<bool> alive = alive_;
  download_ = platform::HttpSession::make()->downloadTask(
      request, [this, alive, version, sign](const std::optional<std::filesystem::path>& location,
                                            const platform::HttpResponse& response,
                                            const std::optional<platform::Error>& error) {
        if (alive.expired()) return;
        download_.reset();
        if (error || !location || response.statusCode / 100 != 2) {
          if (location) {
            std::error_code ignored;
            std::filesystem::remove(*location, ignored);
          }
          return;
        }
        installDownload(*location, version, sign);
      });
  download_->resume();
}

void YQHotFix::installDownload(const std::filesystem::path& downloaded, const std::string& version,
                               const std::string& sign) {
  // Checked where it landed; only a script that passes replaces the installed one.
  std::error_code ignored;
  if (!validateSource(downloaded, sign)) {
    std::filesystem::remove(downloaded, ignored);
    return;
  }
  std::error_code moved;
  std::filesystem::rename(downloaded, jsLocalPath(), moved);
  if (moved) {
    std::filesystem::copy_file(downloaded, jsLocalPath(),
                               std::filesystem::copy_options::overwrite_existing, moved);
    std::filesystem::remove(downloaded, ignored);
    if (moved) return;
  }
  defaults().setString(kVersionKey, version);
  saveSignString(sign);
  platform::PatchScriptEngine::shared().discardAllPatches();
  evaluateScript();
}
