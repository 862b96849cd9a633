#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Error.h"
#include "platform/net/ObjectStorageClient.h"
#include "platform/net/ObjectStorageFileUpload.h"
#include "publish/YQOSSPartInfo.h"

class YQCommonApi;
namespace platform {
class ProgressHUD;
}

// Puts one local media file into the application's storage bucket: fetches the storage
// settings and a temporary credential from the service, makes the object key and uploads the
// file in one put (audio) or as a resumable multipart upload in 1 MiB parts (video). Results
// come through the callback properties. The credential lives in memory only: it is never
// logged, stored or handed out.
//
// Threads: the credentials result, the single put's results, the final success or failure
// and a failed initiation arrive on the main queue; `multipartUploadInitSuccess` and
// `multipartUploadPartSuccess` on the upload thread; `loadingProgress` on the storage
// client's transfer thread. Once `multipartUploadCancel` has returned, no callback of the
// multipart upload runs any more.
class YQAliyunViewModel : public std::enable_shared_from_this<YQAliyunViewModel> {
 public:
  using FetchResult = std::function<void(bool)>;
  using UploadSuccess = std::function<void(const std::string& objectKey)>;
  using Failure = std::function<void(const platform::Error&)>;
  // The share of the whole upload done, the current part's share of the whole, the fraction
  // of the current part sent.
  using LoadingProgress = std::function<void(double whole, double partShare, double partFraction)>;
  // Answers whether the upload id was kept (stored where a later run finds it): not kept, the
  // upload ends before any part is sent (see ObjectStorageFileUpload).
  using MultipartUploadInitSuccess =
      std::function<bool(const std::string& uploadId, const std::string& objectKey)>;
  using MultipartUploadPartSuccess = std::function<void(const std::vector<YQOSSPartInfoPtr>&)>;
  using DownloadSuccess = std::function<void(const std::filesystem::path&)>;

  static constexpr std::int64_t kPartSize = 1024 * 1024;

  static std::shared_ptr<YQAliyunViewModel> initWithFileUrl(std::filesystem::path fileUrl);
  explicit YQAliyunViewModel(std::filesystem::path fileUrl);
  ~YQAliyunViewModel();
  YQAliyunViewModel(const YQAliyunViewModel&) = delete;
  YQAliyunViewModel& operator=(const YQAliyunViewModel&) = delete;

  const std::filesystem::path& fileUrl() const { return fileUrl_; }
  // "0" audio, "1" video: the key form and the overlay text.
  const std::optional<std::string>& objectType() const { return objectType_; }
  void setObjectType(std::optional<std::string> type) { objectType_ = std::move(type); }
  bool enable() const;
  std::string bucket() const;
  std::string endpoint() const;
  std::string domain() const;

  // Set on the main thread before an upload starts.
  FetchResult fetchResult;
  UploadSuccess uploadSuccess;
  Failure failure;
  LoadingProgress loadingProgress;
  MultipartUploadInitSuccess multipartUploadInitSuccess;
  MultipartUploadPartSuccess multipartUploadPartSuccess;
  DownloadSuccess downloadSuccess;

  // Asks the service for the settings and a temporary credential; `result` always gets the
  // outcome (main queue), unless this object has gone by then.
  void fetchBaseInfoWithFetchResult(FetchResult result);

  std::string audioFileName() const;
  std::string videoFileName() const;

  // Builds the storage client from the settings of the moment.
  void setupAliyunOSS();

  // One put of the whole file, with its own progress overlay.
  void startUpload();
  // A new multipart upload.
  void multipartUpload();
  // Continues a multipart upload after its stored parts 1 to k.
  void multipartUploadWithUploadID(const std::string& uploadId, const std::string& objectKey,
                                   const std::vector<YQOSSPartInfoPtr>& partInfos);
  void multipartUploadCancel();
  // Ends a multipart upload at the storage, which drops its stored parts. `ended` gets nothing,
  // or the error (an upload the storage no longer knows answers "NoSuchUpload"), on the main
  // queue, unless this object has gone by then. Needs the settings fetched first.
  using AbortResult = std::function<void(std::optional<platform::Error>)>;
  void abortMultipartUpload(const std::string& uploadId, const std::string& objectKey,
                            AbortResult ended);
  // Asks the storage whether it holds `objectKey` and its size; `answered` gets the outcome on
  // the main queue, unless this object has gone by then. Needs the settings fetched first.
  using HeadResult = std::function<void(
      const platform::ObjectStorageOutcome<platform::ObjectStorageClient::HeadObjectResult>&)>;
  void headObject(const std::string& objectKey, HeadResult answered);
  bool multiPartUploadCancleFlag() const;

  void downloadWithProgress(platform::ObjectStorageProgress progress);
  void downloadCancel();
  void uploadCancel();

 private:
  struct Settings;
  std::filesystem::path fileUrl_;
  std::optional<std::string> objectType_;
  std::shared_ptr<Settings> settings_;
  std::shared_ptr<YQCommonApi> commonApi_;
  std::shared_ptr<platform::ObjectStorageClient> client_;
  std::shared_ptr<platform::ProgressHUD> hud_;
  platform::ObjectStorageTaskPtr<platform::ObjectStorageClient::PutObjectResult> putRequest_;
  platform::ObjectStorageTaskPtr<platform::ObjectStorageClient::GetObjectResult> getRequest_;
  platform::ObjectStorageTaskPtr<platform::ObjectStorageClient::AbortMultipartUploadResult>
      abortRequest_;
  platform::ObjectStorageTaskPtr<platform::ObjectStorageClient::HeadObjectResult> headRequest_;

  std::string objectKeyForType() const;
  // `failure` on a later turn of the main queue, unless cancelled by then.
  void failLater(platform::Error error);
  void startMultipart(const std::string& key,
                      std::optional<platform::ObjectStorageFileUpload::Resume> resume);
  static void renewCredentials(const std::shared_ptr<Settings>& settings,
                               const std::weak_ptr<YQAliyunViewModel>& weak);
};
