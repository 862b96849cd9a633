#include "shell/YQHotFix.h"

#include <cstdio>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/Crypto.h"
#include "platform/base/Dates.h"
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

double secondsSince1970() { return platform::Dates::now(); }

std::optional<std::string> textOf(const nlohmann::json& answer, const char* key) {
  if (!answer.is_object() || !answer.contains(key) || answer[key].is_null()) return std::nullopt;
  return platform::Text::describe(answer[key]);
}
}  // namespace

YQHotFix::YQHotFix() = default;
YQHotFix::~YQHotFix() = default;

void YQHotFix::launchStep() {
  finishInterruptedInstall();
  if (didAppShouldRollBack()) {
    rollBack();
    return;
  }
  startHotFix();
}

void YQHotFix::willTerminate() { setCrashCount(0); }

void YQHotFix::yq_checkUpdate() {
  if (!isChecked()) checkUpdate();
}

void YQHotFix::startHotFix() {
  evaluateScript();
  checkUpdate();
}

void YQHotFix::evaluateScript() {
  finishInterruptedInstall();
  if (isBlackList()) return;
  auto script = sourceString();
  if (!script) return;
  using Outcome = platform::PatchScriptEngine::Outcome;
  const auto outcome = platform::PatchScriptEngine::shared().run(*script);
  // A script that failed, ran too long or took too much memory would do so at every launch:
  // it goes as a crash of it does. One stopped because the program ends, or never run for
  // want of a worker, is not at fault: it stays, to run at the next launch.
  if (outcome == Outcome::NotStarted)
    platform::Log::warning("hot fix: the patch script is kept for the next launch");
  if (outcome != Outcome::Ran && outcome != Outcome::Stopped && outcome != Outcome::NotStarted)
    rollBack();
}

void YQHotFix::rollBack() {
  addCurrentVersionToBlackList();
  platform::PatchScriptEngine::shared().discardAllPatches();
  clearLocalScript();
}

YQHotFixApi& YQHotFix::hotFixApi() {
  if (!hotFixApi_) hotFixApi_ = std::make_unique<YQHotFixApi>();
  return *hotFixApi_;
}

void YQHotFix::checkUpdate() {
  // One check at a time: the launch check and the one on becoming active would otherwise both
  // download and run a new script.
  if (checking_) return;
  checking_ = true;
  std::weak_ptr<bool> alive = alive_;
  auto handle = [this, alive](const std::optional<nlohmann::json>& answer) {
    if (alive.expired()) return;
    checking_ = false;
    if (!answer) return;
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
  checking_ = true;
  platform::HttpRequest request(url);
  request.cachePolicy = platform::CachePolicy::ReloadIgnoringLocalCacheData;
  request.timeoutInterval = 30;
  // Settings, the script engine and any screen a script opens belong to the main thread.
  auto configuration = platform::SessionConfiguration::defaultConfiguration();
  configuration.callbackQueue = platform::SessionConfiguration::CallbackQueue::Main;
  std::weak_ptr<bool> alive = alive_;
  download_ = platform::HttpSession::make(configuration)
                  ->downloadTask(request, [this, alive, version, sign](
                                              const std::optional<std::filesystem::path>& location,
                                              const platform::HttpResponse& response,
                                              const std::optional<platform::Error>& error) {
                    if (alive.expired()) return;
                    download_.reset();
                    checking_ = false;
                    if (error || !location || response.statusCode / 100 != 2) return;
                    installDownload(*location, version, sign);
                  });
  download_->resume();
}

void YQHotFix::installDownload(const std::filesystem::path& downloaded, const std::string& version,
                               const std::string& sign) {
  // A script already installed at this version is neither installed nor run again.
  if (!isNewVersion(version)) return;
  // Checked where it landed; only a script that passes replaces the installed one.
  if (!validateSource(downloaded, sign)) return;
  auto digest = fileMD5(downloaded);
  if (!digest) return;
  // Script, version and signature change as one: the pending record names the new script, so
  // an install cut short anywhere is finished or dropped at the next start.
  defaults().setObject(kPendingKey, {{"version", version}, {"sign", sign}, {"md5", *digest}});
  if (!moveIntoPlace(downloaded)) {
    defaults().removeObjectForKey(kPendingKey);
    return;
  }
  finishInterruptedInstall();
  platform::PatchScriptEngine::shared().discardAllPatches();
  evaluateScript();
}

bool YQHotFix::moveIntoPlace(const std::filesystem::path& downloaded) {
  const auto target = jsLocalPath();
  std::error_code failed;
  std::filesystem::rename(downloaded, target, failed);
  if (!failed) return true;
  // Another file system: copied beside the script first, so the script itself is only ever
  // replaced whole.
  auto beside = target;
  beside += ".new";
  std::error_code ignored;
  std::filesystem::copy_file(downloaded, beside, std::filesystem::copy_options::overwrite_existing,
                             failed);
  if (!failed) std::filesystem::rename(beside, target, failed);
  if (failed) {
    platform::Log::error("hot fix: cannot install the script: " + failed.message());
    std::filesystem::remove(beside, ignored);
    return false;
  }
  return true;
}

void YQHotFix::finishInterruptedInstall() {
  auto pending = defaults().objectForKey(kPendingKey);
  if (!pending) return;
  auto field = [&](const char* key) -> std::optional<std::string> {
    if (!pending->is_object() || !pending->contains(key) || !(*pending)[key].is_string())
      return std::nullopt;
    return (*pending)[key].get<std::string>();
  };
  auto version = field("version");
  auto sign = field("sign");
  auto md5 = field("md5");
  nlohmann::json changes = {{kPendingKey, nullptr}};
  // The new script is in place: its version and signature follow it. Otherwise the installed
  // script and its record were never touched.
  if (version && sign && md5 && fileMD5(jsLocalPath()) == md5) {
    changes[kVersionKey] = *version;
    changes[kSignKey] = *sign;
  }
  defaults().setObjects(changes);
  defaults().synchronize();
}
