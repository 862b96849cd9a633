/*
 * Keeps the cloud video credentials and uses them to look up files and upload videos. make() takes
 * the credentials from the user defaults or fetches them, and enable_ records whether uploads may
 * start. Lookups by path and uploads then read sign_, bucket_ and appID_, while lookups by file id
 * go through the app's own API. Answers from the upload kit and the file lookup are moved to the
 * main queue before they reach callers, and long-running callbacks hold the view model weakly.
 */
#include "player/YQTXYViewModel.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Numbers.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/CloudVideoUploadClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "records/Conversions.h"
#include "service/YQCommonApi.h"
#include "service/YQLogManager.h"

using nlohmann::json;

namespace {

// Wall-clock time, on the same scale as the stored expiry, so moving the device's clock also moves
// the moment at which the credentials expire.
double secondsSince1970() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Decodes once and rejects the whole text on a broken escape: "a%2Fb" gives "a/b", "%4" gives
// nullopt, and "%252e" gives "%2e". A plus sign stays as it is.
std::optional<std::string> percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      return std::nullopt;
    }
    // stoi cannot throw here, as both characters were just checked to be hex digits: "2F" becomes
    // 47, a slash.
    out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

// A file path that stays a path inside the bucket: no "..", no query or fragment of its own,
// no control characters.
bool isSafeFilePath(const std::string& path) {
  if (path.empty()) return false;
  // The unsigned type matters: bytes of UTF-8 names lie above 0x7f and would be negative as signed
  // chars, and so fail the test for control characters.
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7f || c == '?' || c == '#') return false;
  }
  // Only a whole segment counts, so "/x/../y" is refused and "/x/a..b" passes.
  for (const auto& segment : platform::Text::split(path, '/')) {
    if (segment == "..") return false;
  }
  return true;
}

// A file id the relayed call takes as one value.
bool isSafeFileId(const std::string& id) {
  // The id is appended to "fileId=" as it stands, so characters such as "&" or "=" must not get
  // in, or they could add arguments.
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '_';
  });
}

// Lets unique_ptr free the curl handle on each early return.
struct UrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// The endpoint has to be set first, because setting a full URL replaces all parts. The path and
// query then overwrite the endpoint's own. The path must arrive decoded, as it is encoded here:
// "/a b" becomes "/a%20b", with slashes kept.
std::optional<std::string> fileStatAddress(const std::string& endpoint, const std::string& path) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, endpoint.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), CURLU_URLENCODE) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_QUERY, "op=stat", 0) != CURLUE_OK) {
    return std::nullopt;
  }
  char* text = nullptr;
  // On success curl allocates the text, so it is copied and then released with curl_free().
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

// Credential calls outlive the view model that asked: their answer still fills the cache.
std::vector<std::shared_ptr<YQCommonApi>>& pendingCredentialCalls() {
  // One list for all view models, without a lock. Entries are removed on the main queue, so they
  // must be added there too.
  static std::vector<std::shared_ptr<YQCommonApi>> calls;
  return calls;
}

}  // namespace

// Setup is a separate step because weak_from_this() is still empty in the constructor; the fetched
// credentials would then reach the defaults but not this object.
std::shared_ptr<YQTXYViewModel> YQTXYViewModel::make() {
  auto model = std::make_shared<YQTXYViewModel>();
  model->setupQCloudSdk();
  return model;
}

YQTXYViewModel::YQTXYViewModel() = default;
YQTXYViewModel::~YQTXYViewModel() = default;

YQCommonApi& YQTXYViewModel::api() {
  if (!api_) api_ = std::make_unique<YQCommonApi>();
  return *api_;
}

void YQTXYViewModel::setupQCloudSdk() {
  // Outside production mode the && stops at once, so stored credentials are not read and each new
  // model fetches its own.
  if (YQGlobalConfig::isProductionMode() && isFetchLocal()) {
    enable_ = true;
  } else {
    fetchRemote();
  }
}

// Loads the stored credentials into the members even when it returns false. It succeeds only if
// all three are there and the expiry lies strictly in the future: an expiry equal to the current
// second counts as expired.
bool YQTXYViewModel::isFetchLocal() {
  auto& defaults = platform::UserDefaults::standard();
  sign_ = defaults.stringForKey(kSignKey);
  bucket_ = defaults.stringForKey(kBucketKey);
  appID_ = defaults.stringForKey(kAppIdKey);
  const auto expire = platform::Numbers::clampedWhole<long long>(defaults.doubleForKey(kExpireKey));
  return sign_ && bucket_ && appID_ &&
         expire > platform::Numbers::clampedWhole<long long>(secondsSince1970());
}

void YQTXYViewModel::fetchRemote() {
  std::weak_ptr<YQTXYViewModel> weak = weak_from_this();
  auto call = std::make_shared<YQCommonApi>();
  pendingCredentialCalls().push_back(call);
  // Used only to find the entry in the list, never dereferenced, so it does not matter that the
  // call may be gone by then.
  const YQCommonApi* key = call.get();
  call->getTCCloudSDKInfo([weak, key](json answer) {
    // Removal is queued, since dropping the last reference here could destroy the call while its
    // own callback is still running.
    platform::MainQueue::shared().async([key] {
      std::erase_if(pendingCredentialCalls(), [key](const auto& c) { return c.get() == key; });
    });
    auto self = weak.lock();
    // An answer without "sign" leaves the stored credentials untouched and only switches this
    // model off.
    if (!answer.is_object() || !answer.contains("sign")) {
      YQTool::showMessage("初始化云服务失败");
      if (self) self->enable_ = false;
      return;
    }
    const auto text = [&answer](const char* key) -> std::optional<std::string> {
      if (!answer.contains(key) || answer[key].is_null()) return std::nullopt;
      return platform::Text::describe(answer[key]);
    };
    const auto ttl = answer.contains("ttl") ? records::NumberReading::read(answer["ttl"]) : 0.0;
    const auto sign = text("sign");
    const auto bucket = text("bucket");
    const auto appId = text("appid");
    auto& defaults = platform::UserDefaults::standard();
    // A missing value removes its key, so an old bucket or app id cannot remain beside a new sign.
    const auto store = [&defaults](const char* key, const std::optional<std::string>& value) {
      if (value) {
        defaults.setString(key, *value);
      } else {
        defaults.removeObjectForKey(key);
      }
    };
    store(kAppIdKey, appId);
    store(kSignKey, sign);
    store(kBucketKey, bucket);
    // The lifetime is stored as a point in time: a ttl of 7200 received at second 1000000 gives
    // 1007200. A missing or unreadable ttl counts as 0, so the next isFetchLocal() fails and
    // fetches again.
    defaults.setDouble(
        kExpireKey,
        secondsSince1970() +
            static_cast<double>(platform::Numbers::clampedWhole<long long>(ttl.value_or(0))));
    defaults.synchronize();
    // Comes after the defaults are written, so the answer serves later models even if this one has
    // gone.
    if (!self) return;
    self->sign_ = sign;
    self->bucket_ = bucket;
    self->appID_ = appId;
    self->enable_ = true;
  });
}

// Without an id or a callback nothing happens at all. An id with other characters than those
// allowed is answered with null through the main queue.
void YQTXYViewModel::videoPlayInfoWithFileId(const std::optional<std::string>& fileId,
                                             std::function<void(json)> done) {
  if (!fileId || !done) return;
  if (!isSafeFileId(*fileId)) {
    platform::MainQueue::shared().async([done] { done(nullptr); });
    return;
  }
  api().getTCCloudApiResponseWithName("DescribeVodPlayUrls", "fileId=" + *fileId, std::move(done));
}

void YQTXYViewModel::videoPlayInfoWithPath(
    const std::string& path, std::function<void(std::shared_ptr<YQTXYVideoPlayModel>)> done) {
  if (!done) return;
  const auto fail = [done] { platform::MainQueue::shared().async([done] { done(nullptr); }); };
  // The path is decoded before the check, so an escaped "%2e%2e" is caught as "..", and
  // fileStatAddress() encodes it again.
  const auto decoded = percentDecoded(path);
  if (!decoded || !isSafeFilePath(*decoded)) {
    platform::Log::debug("cloud video: refused file path");
    fail();
    return;
  }
  const std::string endpoint = platform::Config::shared().string(
      YQGlobalConfig::isProductionMode() ? "cloudVideo.fileStat.production"
                                         : "cloudVideo.fileStat.test");
  const std::string folder = "/files/v1/" + appID_.value_or("") + "/" + bucket_.value_or("");
  // Adds the leading slash if it is missing. With app id "100" and bucket "v", "a.mp4" and
  // "/a.mp4" both lead to "/files/v1/100/v/a.mp4".
  const std::string file = platform::Text::startsWith(*decoded, "/") ? *decoded : "/" + *decoded;
  const auto address = fileStatAddress(endpoint, folder + file);
  if (!address) {
    fail();
    return;
  }
  // The app id and bucket are left out of the log line, which is why it is put together separately
  // from the real address.
  platform::Log::debug("request Url = " + endpoint + "/files/v1/…" + file + "?op=stat");
  platform::HttpRequest request(*address);
  request.timeoutInterval = kFileStatTimeout;
  request.setValue("application/json", "Content-Type");
  request.setValue(sign_.value_or(""), "Authorization");
  auto task = platform::HttpSession::shared()->dataTask(
      std::move(request), [done](const platform::HttpResponse& response, const std::string& body,
                                 const std::optional<platform::Error>& error) {
        // Stays null on a transport error, a status other than 200, an empty or malformed body, a
        // missing "data" object or a failed mapping; the caller gets that null and the log holds
        // the details.
        std::shared_ptr<YQTXYVideoPlayModel> record;
        if (error) {
          platform::Log::debug("request error=" + error->text());
        } else if (response.statusCode == 200 && !body.empty()) {
          // With exceptions turned off, a body that is not JSON gives a discarded value, which
          // fails the is_object() test.
          const auto answer = json::parse(body, nullptr, false);
          if (answer.is_object() && answer.contains("data") && answer["data"].is_object()) {
            std::string mappingError;
            record = YQTXYVideoPlayModel::fromJSON(answer["data"], &mappingError);
            if (!record) {
              platform::Log::debug("videoPlayInfoWithPath:done: " + mappingError);
            }
          }
        }
        platform::MainQueue::shared().async([done, record] { done(record); });
      });
  if (task) task->resume();
}

// Sorts a copy by rising typeLevel. Equal levels keep their order: levels 3, 1, 1 become 1, 1, 3
// with the two ones as they came.
std::vector<DUDurodiVideoModel> YQTXYViewModel::sortSource(
    std::vector<DUDurodiVideoModel> sources) {
  std::stable_sort(sources.begin(), sources.end(),
                   [](const DUDurodiVideoModel& a, const DUDurodiVideoModel& b) {
                     return a.typeLevel < b.typeLevel;
                   });
  return sources;
}

namespace {

std::string pathOfAddress(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const auto slash = url.find('/', scheme + 3);
  if (slash == std::string::npos) return "/";
  // Without "?" or "#" the count becomes huge, and substr() then simply stops at the end of the
  // text.
  return url.substr(slash, url.find_first_of("?#", slash) - slash);
}

// Year and month in the device's time zone, such as "202403" for March 2024.
std::string currentMonth() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m", &local);
  return text;
}

}  // namespace

// While enable_ is false this only logs; neither uploadSuccess nor failure is called. The
// credentials are copied into the upload at the start, whereas the two handlers are read when the
// kit's answer is handled, so a handler replaced meanwhile is the one that gets called.
void YQTXYViewModel::uploadVideoWithPath(const std::string& fileURL) {
  if (!enable_) {
    platform::Log::debug("当前微视频服务不可用");
    return;
  }
  auto window = platform::Application::shared().keyWindow();
  // Without a key window the upload still runs, just without an overlay, so the callbacks test
  // hud_ before they use it.
  if (window) {
    hud_ = platform::ProgressHUD::showAdded(window, true);
    hud_->setMode(platform::ProgressHUDMode::Indeterminate);
    hud_->setOffset({0, -100});
    hud_->label()->setText("视频上传中...");
  }
  platform::CloudVideoUploadClient::Upload upload;
  upload.cloudType = 2;
  upload.persistenceId = "com.syw.videoupload";
  upload.appId = appID_.value_or("");
  upload.filePath =
      platform::Text::startsWith(fileURL, "file://") ? pathOfAddress(fileURL) : fileURL;
  upload.sign = sign_.value_or("");
  upload.bucket = bucket_.value_or("");
  upload.folder = "/syw/" + currentMonth() + "/";
  upload.title = "书芽屋日记视频";
  upload.reviewCheck = false;
  std::weak_ptr<YQTXYViewModel> weak = weak_from_this();
  // The kit calls back on threads of its own; the overlay and callers live on the main queue.
  platform::CloudVideoUploadClient::shared().upload(
      upload,
      [weak](const platform::CloudVideoUploadClient::Result& result) {
        // The result is captured by value, because the reference need not outlive the kit's
        // callback.
        platform::MainQueue::shared().async([weak, result] {
          YQLogManager::manager().addBuglog("upload return=" + std::to_string(result.retCode) +
                                            ",msg=" + result.message +
                                            ",fileUrl=" + result.fileURL.value_or("(null)") +
                                            ",fileid= " + result.fileId.value_or("(null)"));
          // The log entry above is written even if the view model has gone; the overlay and the
          // handler need it alive.
          auto self = weak.lock();
          if (!self) return;
          if (self->hud_) {
            self->hud_->label()->setText("视频已上传");
            self->hud_->hideAnimated(true, 0.5);
          }
          // The handler gets only the path part of the address, and is not called when the result
          // has no address.
          if (self->uploadSuccess && result.fileURL) {
            self->uploadSuccess(pathOfAddress(*result.fileURL));
          }
        });
      },
      [weak](std::int64_t sent, std::int64_t total) {
        platform::MainQueue::shared().async([weak, sent, total] {
          auto self = weak.lock();
          if (!self || !self->hud_) return;
          // A total of 0 gives 0 instead of a division by zero; 5 of 20 bytes give 0.25.
          const double fraction =
              total > 0 ? static_cast<double>(sent) / static_cast<double>(total) : 0;
          self->hud_->setProgress(fraction);
        });
      },
      [weak](int state) {
        // Other states are ignored; only a failed upload changes the overlay and reports an error.
        if (state != platform::CloudVideoUploadClient::kStateFailed) return;
        platform::MainQueue::shared().async([weak] {
          auto self = weak.lock();
          if (!self) return;
          if (self->hud_) {
            self->hud_->label()->setText("视频上传失败");
            self->hud_->setMode(platform::ProgressHUDMode::Text);
            self->hud_->hideAnimated(true, 0.5);
          }
          if (self->failure) {
            self->failure(platform::Error("com.syw.txyvideo", -10086, "微视频上传失败",
                                          {{"message", "微视频上传失败"}}));
          }
        });
      });
}
