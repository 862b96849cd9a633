#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Error.h"
#include "platform/net/HttpSession.h"
#include "player/DUDurodiVideoModel.h"
#include "player/YQTXYVideoPlayModel.h"

class YQCommonApi;
namespace platform {
class ProgressHUD;
}

// The client of the cloud video service: its credentials (through the application's service,
// cached in the settings until they expire), play addresses by file id (relayed by the
// application's service) or by file path (a file-stat request to the configured endpoint), and
// the ordering of source lists. Credentials go to that endpoint only and into no log line.
class YQTXYViewModel : public std::enable_shared_from_this<YQTXYViewModel> {
 public:
  static constexpr const char* kSignKey = "com.syw.txysign";
  static constexpr const char* kBucketKey = "com.syw.txybucket";
  static constexpr const char* kAppIdKey = "com.syw.txyAppId";
  static constexpr const char* kExpireKey = "com.syw.txyexpire";
  static constexpr double kFileStatTimeout = 30;

  // Made and set up (credentials from the cache or the service).
  static std::shared_ptr<YQTXYViewModel> make();
  YQTXYViewModel();
  ~YQTXYViewModel();

  const std::optional<std::string>& appID() const { return appID_; }
  const std::optional<std::string>& sign() const { return sign_; }
  const std::optional<std::string>& bucket() const { return bucket_; }
  bool enable() const { return enable_; }

  void setupQCloudSdk();
  bool isFetchLocal();
  void fetchRemote();
  void updateSign() { fetchRemote(); }

  void videoPlayInfoWithFileId(const std::optional<std::string>& fileId,
                               std::function<void(nlohmann::json)> done);
  void videoPlayInfoWithPath(const std::string& path,
                             std::function<void(std::shared_ptr<YQTXYVideoPlayModel>)> done);
  // Uploads a video file (an address or a path) to the cloud video service with a progress
  // overlay on the key window.
  void uploadVideoWithPath(const std::string& fileURL);
  void cancelUpload() {}
  std::function<void(const std::string& path)> uploadSuccess;
  std::function<void(const platform::Error&)> failure;
  const std::shared_ptr<platform::ProgressHUD>& hud() const { return hud_; }

  // Ascending by level, equal levels kept in their order.
  static std::vector<DUDurodiVideoModel> sortSource(std::vector<DUDurodiVideoModel> sources);

 private:
  YQCommonApi& api();

  std::optional<std::string> appID_, sign_, bucket_;
  bool enable_ = false;
  std::unique_ptr<YQCommonApi> api_;
  std::shared_ptr<platform::ProgressHUD> hud_;
};
