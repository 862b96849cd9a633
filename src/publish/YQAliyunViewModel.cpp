/*
 * Sends one local file to object storage, in a single request or in resumable parts, and can also
 * download, look up or abort there. A settings fetch has to be accepted first, because each
 * operation checks the enable flag before it builds a fresh client from the stored endpoint and
 * credential. Upload threads do not hold the view model: they hold the shared settings, which
 * carry the credential, the cancel flag and two locks. Reports of a multipart upload pass through
 * one delivery gate, which closes for good once the upload is cancelled or the view model ends.
 */
#include "publish/YQAliyunViewModel.h"

#include <condition_variable>

#include "foundation/YQTool.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/net/ObjectStorageFileUpload.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "publish/YQUploadNames.h"
#include "service/YQCommonApi.h"
#include "service/YQLogManager.h"

using platform::Error;
using platform::MainQueue;
using platform::ObjectStorageFileUpload;

namespace {
// Compared with objectType_ to choose the object key and the HUD text.
constexpr const char* kAudioType = "0";
constexpr const char* kVideoType = "1";
// The storage's refusal of a credential that has run out.
constexpr const char* kTokenExpired = "SecurityTokenExpired";

// The settings gave no usable storage: nothing can be signed.
Error notAuthorized() {
  // The same error answers a plain upload, an abort and a head request that are made before any
  // settings were accepted.
  return Error("YQAliyunViewModel", -1, "鉴权失败", {{"reason", "鉴权失败"}});
}

// A missing key and a value that is not a string both give an empty string, so a reply with an
// unexpected shape never throws here.
std::string textAt(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

// What the upload threads share with the main thread: the settings and credential of the
// moment, the cancel flag, and the lock under which every report of a multipart upload is
// delivered, so that cancelling waits for a report in progress and stops all later ones.
struct YQAliyunViewModel::Settings {
  // Guards the settings, the credential, its generation and the cancel flag. Where both locks are
  // needed, deliveryMutex is taken first and this one second; the reverse order could deadlock
  // with a cancel.
  mutable std::mutex mutex;
  // Wakes an upload thread waiting in renewCredentials: on accepted settings, on the end of a
  // renewal request and on a cancel.
  std::condition_variable renewed;
  bool enable = false;
  std::string bucket;
  std::string endpoint;
  std::string domain;
  std::optional<platform::ObjectStorageCredentials> credentials;
  // Rises by one with each accepted reply, so a waiting thread can tell that a newer credential
  // came, whichever request brought it.
  unsigned long long credentialGeneration = 0;
  // Goes from false to true once and is never reset, so a view model whose multipart upload was
  // cancelled delivers no report of a later one either.
  bool cancelled = false;

  // Recursive: a report may drop its view model, whose end cancels the upload.
  std::recursive_mutex deliveryMutex;
  // Written and read under deliveryMutex; null until a multipart upload has started.
  platform::ObjectStorageTaskPtr<ObjectStorageFileUpload::Result> upload;

  // Runs `report` unless the upload was cancelled; a cancel waits for it to end.
  template <class F>
  void deliver(F&& report) {
    // Held for the whole report. The flag's own lock is released before the report runs, so a
    // report may call bucket() or another getter without blocking itself.
    std::lock_guard delivery(deliveryMutex);
    if (isCancelled()) return;
    report();
  }
  bool isCancelled() const {
    std::lock_guard lock(mutex);
    return cancelled;
  }
  // Takes an accepted credentials reply; false when it has no "bucket".
  bool accept(const nlohmann::json& reply) {
    // A refused reply changes nothing: earlier accepted settings stay in force and enable keeps
    // its value.
    if (!reply.is_object() || !reply.contains("bucket")) return false;
    std::lock_guard lock(mutex);
    endpoint = "http://" + textAt(reply, "endpoint");
    domain = textAt(reply, "domain");
    bucket = textAt(reply, "bucket");
    // Cleared first, so a reply without a "Credentials" object leaves no credential rather than
    // the previous one.
    credentials.reset();
    if (auto it = reply.find("Credentials"); it != reply.end() && it->is_object()) {
      credentials = platform::ObjectStorageCredentials{
          textAt(*it, "AccessKeyId"), textAt(*it, "AccessKeySecret"), textAt(*it, "SecurityToken"),
          textAt(*it, "Expiration")};
    }
    enable = true;
    ++credentialGeneration;
    // Notified while the lock is held, after all fields are set, so a woken thread sees the
    // complete new settings.
    renewed.notify_all();
    return true;
  }
};

// Shared ownership is required: the asynchronous replies reach the view model through
// weak_from_this(), which would be empty for an object that no shared_ptr owns.
std::shared_ptr<YQAliyunViewModel> YQAliyunViewModel::initWithFileUrl(
    std::filesystem::path fileUrl) {
  return std::make_shared<YQAliyunViewModel>(std::move(fileUrl));
}

YQAliyunViewModel::YQAliyunViewModel(std::filesystem::path fileUrl)
    : fileUrl_(std::move(fileUrl)), settings_(std::make_shared<Settings>()) {}

// Nobody is left to hear of a multipart upload in flight: it stops.
YQAliyunViewModel::~YQAliyunViewModel() { multipartUploadCancel(); }

bool YQAliyunViewModel::enable() const {
  std::lock_guard lock(settings_->mutex);
  return settings_->enable;
}

std::string YQAliyunViewModel::bucket() const {
  std::lock_guard lock(settings_->mutex);
  return settings_->bucket;
}

std::string YQAliyunViewModel::endpoint() const {
  std::lock_guard lock(settings_->mutex);
  return settings_->endpoint;
}

std::string YQAliyunViewModel::domain() const {
  std::lock_guard lock(settings_->mutex);
  return settings_->domain;
}

// The callback is kept in a member and read when the reply arrives. If a second call is made
// before the first reply, both replies go to the second callback.
void YQAliyunViewModel::fetchBaseInfoWithFetchResult(FetchResult result) {
  fetchResult = std::move(result);
  if (!commonApi_) commonApi_ = std::make_shared<YQCommonApi>();
  std::weak_ptr<YQAliyunViewModel> weak = weak_from_this();
  commonApi_->getAliyunOSSSDKInfo([weak](nlohmann::json reply) {
    auto self = weak.lock();
    // The reply is dropped without a report when the view model has ended in the meantime.
    if (!self) return;
    const bool accepted = self->settings_->accept(reply);
    if (!accepted) YQTool::showMessage("初始化阿里云服务失败");
    if (self->fetchResult) self->fetchResult(accepted);
  });
}

std::string YQAliyunViewModel::audioFileName() const { return YQUploadNames::audioObjectKey(); }

std::string YQAliyunViewModel::videoFileName() const { return YQUploadNames::videoObjectKey(); }

// Called at the start of each operation, because the endpoint is fixed when the client is made,
// while the credential is looked up again for each signature. A client that outlives the settings
// gets no credential.
void YQAliyunViewModel::setupAliyunOSS() {
  auto configuration = platform::ObjectStorageConfiguration::fromConfig();
  configuration.maxRetryCount = 3;
  configuration.timeoutInterval = 30;
  // Each request signs with the credential of the moment; only a new credentials request
  // renews it.
  std::weak_ptr<Settings> weak = settings_;
  client_ = platform::ObjectStorageClient::make(
      endpoint(),
      [weak]() -> std::optional<platform::ObjectStorageCredentials> {
        auto settings = weak.lock();
        if (!settings) return std::nullopt;
        std::lock_guard lock(settings->mutex);
        return settings->credentials;
      },
      configuration);
}

// Type "0" gives the audio key and "1" the video key; any other type gives an empty key.
std::string YQAliyunViewModel::objectKeyForType() const {
  if (objectType_ == kAudioType) return audioFileName();
  if (objectType_ == kVideoType) return videoFileName();
  return {};
}

// Sends the whole file in one request. It stays outside the delivery gate, so
// multipartUploadCancel() does not silence it; uploadCancel() is its counterpart.
void YQAliyunViewModel::startUpload() {
  if (!enable()) {
    if (failure) {
      failure(notAuthorized());
    }
    return;
  }
  setupAliyunOSS();
  // Asked for once and kept, so the key reported on success is the one the file was stored under.
  const std::string key = objectKeyForType();
  std::string text;
  if (objectType_ == kAudioType) text = "音频上传中...";
  if (objectType_ == kVideoType) text = "视频上传中...";

  if (auto window = platform::Application::shared().keyWindow()) {
    hud_ = platform::ProgressHUD::showAdded(window, true);
    hud_->setMode(platform::ProgressHUDMode::AnnularDeterminate);
    hud_->setOffset({0, -100});
    hud_->label()->setText(text);
  }
  std::weak_ptr<YQAliyunViewModel> weak = weak_from_this();
  // The HUD is held weakly and apart from the view model, so it is still hidden at the end if the
  // view model has gone. Without a window the reports still arrive.
  std::weak_ptr<platform::ProgressHUD> weakHud = hud_;
  putRequest_ =
      client_->putObject({bucket(), key, fileUrl_, "application/octet-stream",
                          [weakHud](std::int64_t, std::int64_t total, std::int64_t expected) {
                            // Guards the division when the expected size is unknown or zero. With
                            // 50 of 200 bytes sent, the fraction is 0.25.
                            if (expected <= 0) return;
                            const float fraction =
                                static_cast<float>(total) / static_cast<float>(expected);
                            // The view is changed on the main queue only.
                            MainQueue::shared().async([weakHud, fraction] {
                              if (auto hud = weakHud.lock()) hud->setProgress(fraction);
                            });
                          }});
  putRequest_->then([weak, weakHud, key](const auto& outcome) {
    if (!outcome.ok()) YQLogManager::manager().addBuglog(outcome.error->text());
    // The outcome is copied into the main-queue block, and the success and failure callbacks are
    // read there, so the ones set at that moment are called.
    MainQueue::shared().async([weak, weakHud, key, outcome] {
      if (auto self = weak.lock()) {
        if (!outcome.ok()) {
          if (self->failure) self->failure(*outcome.error);
        } else if (self->uploadSuccess) {
          self->uploadSuccess(key);
        }
      }
      if (auto hud = weakHud.lock()) hud->hideAnimated(true, 0.5);
    });
  });
}

// Starts a new upload in parts under a new key. Before settings were accepted it returns without
// any report, unlike startUpload().
void YQAliyunViewModel::multipartUpload() {
  if (!enable()) return;
  std::error_code error;
  const auto size = std::filesystem::file_size(fileUrl_, error);
  if (error || size == 0) {
    // Nothing to upload: no upload is initiated, and nothing is ever published for it.
    failLater(Error(platform::ObjectStorageClient::kErrorDomain, -1,
                    "the file to upload is missing or empty"));
    return;
  }
  startMultipart(objectKeyForType(), std::nullopt);
}

// Continues an upload under its existing id and key, handing over the parts already stored so that
// they can be carried into the resumed upload.
void YQAliyunViewModel::multipartUploadWithUploadID(
    const std::string& uploadId, const std::string& objectKey,
    const std::vector<YQOSSPartInfoPtr>& partInfos) {
  if (!enable()) return;
  std::int64_t stored = 0;
  std::vector<platform::ObjectStoragePart> parts;
  for (const auto& info : partInfos) {
    stored += info->size;
    parts.push_back(*info);
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(fileUrl_, error);
  // Stored parts of 5 MB and 5 MB need a file of at least 10 MB: one of 8 MB is refused, one of
  // exactly 10 MB goes on. The error is tested first, since the size means nothing after a failed
  // query.
  if (error || static_cast<std::int64_t>(size) < stored || size == 0) {
    // The file is gone or shorter than what was sent: completing would publish a wrong video.
    failLater(Error(platform::ObjectStorageClient::kErrorDomain, -1,
                    "the file to continue is missing or shorter than its stored parts"));
    return;
  }
  startMultipart(objectKey, ObjectStorageFileUpload::Resume{uploadId, std::move(parts)});
}

// Reports on a later turn of the main queue, so the caller's method has returned before its
// failure callback runs. A cancel in between suppresses the report.
void YQAliyunViewModel::failLater(Error error) {
  auto settings = settings_;
  std::weak_ptr<YQAliyunViewModel> weak = weak_from_this();
  MainQueue::shared().async([weak, settings, error] {
    auto self = weak.lock();
    if (!self) return;
    settings->deliver([&] {
      if (self->failure) self->failure(error);
    });
  });
}

// Shared by new and resumed uploads. The callbacks capture the settings strongly and the view
// model at most weakly, so a running upload does not keep the view model alive.
void YQAliyunViewModel::startMultipart(const std::string& key,
                                       std::optional<ObjectStorageFileUpload::Resume> resume) {
  setupAliyunOSS();
  auto settings = settings_;
  // The reports are copied now: the caller sets them before it starts an upload.
  auto initiated = multipartUploadInitSuccess;
  auto partStored = multipartUploadPartSuccess;
  auto progress = loadingProgress;
  auto succeeded = uploadSuccess;
  auto failed = failure;
  std::weak_ptr<YQAliyunViewModel> weak = weak_from_this();

  ObjectStorageFileUpload::Callbacks callbacks;
  callbacks.initiated = [settings, initiated](const std::string& uploadId, const std::string& k) {
    // A cancelled upload is told nothing, and stops before its first part.
    bool kept = true;
    settings->deliver([&] {
      if (initiated) kept = initiated(uploadId, k);
    });
    return kept;
  };
  callbacks.partStored = [settings,
                          partStored](const std::vector<platform::ObjectStoragePart>& parts) {
    // The list is converted before the delivery lock is taken, which keeps the time a cancel may
    // have to wait short.
    std::vector<YQOSSPartInfoPtr> infos;
    for (const auto& part : parts) {
      infos.push_back(YQOSSPartInfo::partInfoWithPartNum(part.partNumber, part.eTag, part.size));
    }
    settings->deliver([&] {
      if (partStored) partStored(infos);
    });
  };
  callbacks.progress = [settings, progress](double whole, double share, double fraction) {
    settings->deliver([&] {
      if (progress) progress(whole, share, fraction);
    });
  };
  // Deliberately not run through deliver(): waiting for a credential with deliveryMutex held would
  // block the very cancel that has to end the wait. Any other error code returns at once.
  callbacks.partFailed = [settings, weak](const Error& error) {
    if (error.userInfo().value("Code", std::string()) != kTokenExpired) return;
    renewCredentials(settings, weak);
  };

  auto upload = ObjectStorageFileUpload::start(client_, bucket(), key, fileUrl_,
                                               std::move(callbacks), std::move(resume));
  {
    std::lock_guard lock(settings->deliveryMutex);
    settings->upload = upload;
  }
  upload->then([settings, succeeded, failed, key](const auto& outcome) {
    // The cancel flag is tested on the main queue, so a cancel made after the transfer ended but
    // before this block runs still suppresses the result.
    MainQueue::shared().async([settings, succeeded, failed, key, outcome] {
      settings->deliver([&] {
        if (outcome.ok()) {
          if (succeeded) succeeded(key);
        } else if (failed) {
          failed(*outcome.error);
        }
      });
    });
  });
  // Closes a gap: a cancel that came after the start but before the task was stored found nothing
  // to stop, so the flag is checked once more here.
  if (settings->isCancelled()) upload->cancel();
}

// On the upload thread: asks the service for a new credential (on the main queue) and waits
// until it has come, or the upload was cancelled, before the part is sent again.
void YQAliyunViewModel::renewCredentials(const std::shared_ptr<Settings>& settings,
                                         const std::weak_ptr<YQAliyunViewModel>& weak) {
  // Remembered before the request is queued. If it was 4 and another reply raises it to 5, the
  // wait ends without this request's own answer.
  unsigned long long generation = 0;
  {
    std::lock_guard lock(settings->mutex);
    generation = settings->credentialGeneration;
  }
  // Shared, because a cancel can end the wait and this function before the reply arrives and sets
  // the flag.
  auto answered = std::make_shared<bool>(false);
  MainQueue::shared().async([settings, weak, answered] {
    auto self = weak.lock();
    auto finish = [settings, answered] {
      std::lock_guard lock(settings->mutex);
      *answered = true;
      settings->renewed.notify_all();
    };
    // With the view model gone no request can be made, yet the waiting thread must still be
    // released.
    if (!self) return finish();
    if (!self->commonApi_) self->commonApi_ = std::make_shared<YQCommonApi>();
    self->commonApi_->getAliyunOSSSDKInfo([settings, finish](nlohmann::json reply) {
      // A refused reply leaves the old credential in place; finish() ends the wait all the same,
      // so a failed renewal does not hang the upload thread.
      settings->accept(reply);
      finish();
    });
  });
  // The wait blocks its thread until the main queue has run the request, so this must not be
  // called on the main thread.
  std::unique_lock lock(settings->mutex);
  settings->renewed.wait(lock, [&] {
    return *answered || settings->cancelled || settings->credentialGeneration != generation;
  });
}

// Stops the upload locally and closes the gate; the parts held by the storage are left to
// abortMultipartUpload(). It may be called repeatedly, or with no upload started.
void YQAliyunViewModel::multipartUploadCancel() {
  platform::ObjectStorageTaskPtr<ObjectStorageFileUpload::Result> upload;
  {
    std::lock_guard delivery(settings_->deliveryMutex);
    std::lock_guard lock(settings_->mutex);
    settings_->cancelled = true;
    settings_->renewed.notify_all();
    upload = settings_->upload;
  }
  // Called with both locks released, so whatever the cancel sets off can take them.
  if (upload) upload->cancel();
}

// Does not look at the cancel flag, so it works after multipartUploadCancel(). The answer comes on
// the main queue, with no error on success, and is dropped if the view model has ended.
void YQAliyunViewModel::abortMultipartUpload(const std::string& uploadId,
                                             const std::string& objectKey, AbortResult ended) {
  std::weak_ptr<YQAliyunViewModel> weak = weak_from_this();
  auto answer = [weak, ended](std::optional<Error> error) {
    MainQueue::shared().async([weak, ended, error] {
      if (weak.lock() && ended) ended(error);
    });
  };
  if (!enable()) {
    answer(notAuthorized());
    return;
  }
  setupAliyunOSS();
  abortRequest_ = client_->abortMultipartUpload({bucket(), objectKey, uploadId});
  abortRequest_->then(
      [answer](const auto& outcome) { answer(outcome.ok() ? std::nullopt : outcome.error); });
}

// Answers on the main queue like the abort, also when the settings are missing: the outcome then
// has no result and carries the authorization error.
void YQAliyunViewModel::headObject(const std::string& objectKey, HeadResult answered) {
  using Outcome = platform::ObjectStorageOutcome<platform::ObjectStorageClient::HeadObjectResult>;
  std::weak_ptr<YQAliyunViewModel> weak = weak_from_this();
  auto answer = [weak, answered](Outcome outcome) {
    MainQueue::shared().async([weak, answered, outcome] {
      if (weak.lock() && answered) answered(outcome);
    });
  };
  if (!enable()) {
    answer(Outcome{std::nullopt, notAuthorized()});
    return;
  }
  setupAliyunOSS();
  headRequest_ = client_->headObject({bucket(), objectKey});
  headRequest_->then([answer](const Outcome& outcome) { answer(outcome); });
}

bool YQAliyunViewModel::multiPartUploadCancleFlag() const { return settings_->isCancelled(); }

// The file name without its extension is the object key, and the full name is used in the
// temporary folder: "clip.m4a" fetches "clip" and saves it as "clip.m4a".
void YQAliyunViewModel::downloadWithProgress(platform::ObjectStorageProgress progress) {
  if (!enable()) return;
  const std::string key = fileUrl_.stem().string();
  if (key.empty()) {
    platform::Log::info("can not get audio object key");
    return;
  }
  setupAliyunOSS();
  const auto file = platform::Folders::temporary() / fileUrl_.filename();
  getRequest_ = client_->getObject({bucket(), key, file, std::nullopt, std::move(progress)});
  std::weak_ptr<YQAliyunViewModel> weak = weak_from_this();
  // The callbacks run directly from the request's completion; this method does not move them to
  // the main queue as the uploads do.
  getRequest_->then([weak, file](const auto& outcome) {
    auto self = weak.lock();
    if (!self) return;
    if (!outcome.ok()) {
      if (self->failure) self->failure(*outcome.error);
    } else if (self->downloadSuccess) {
      self->downloadSuccess(file);
    }
  });
}

void YQAliyunViewModel::downloadCancel() {
  if (getRequest_) getRequest_->cancel();
}

// Covers the single-request upload only and sets no flag; an upload in parts is stopped by
// multipartUploadCancel().
void YQAliyunViewModel::uploadCancel() {
  if (putRequest_) putRequest_->cancel();
}
