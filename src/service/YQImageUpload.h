#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPixelImage.h"
#include "platform/net/Error.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpSession.h"
#include "platform/net/HttpTask.h"

namespace platform {
class ProgressHUD;
}

// Sends images to the service as one multipart form of PNG parts: the user's avatar, a child's
// avatar, the pictures of a record or a video cover. It makes its own request (always with the
// token), shows its own overlay, and counts any 2xx as success and everything else, a 401
// included, as failure. One object serves one upload and lives until its answer is handled.
class YQImageUpload : public std::enable_shared_from_this<YQImageUpload> {
 public:
  // The four kinds of upload, given as the first argument of initWithApi.
  enum Api { kUserAvatar = 0, kBabyAvatar = 1, kContentImages = 2, kVideoCover = 3 };

  static constexpr const char* kDefaultHudText = "图片上传中...";

  using Success = std::function<void(const nlohmann::json& object)>;  // null: no answer body
  using Failure = std::function<void(const platform::Error& error)>;

  // A prepared upload (nothing sent yet): the form fields of `data` first, then one PNG part
  // per image. Nothing for a kind that does not exist.
  static std::shared_ptr<YQImageUpload> initWithApi(
      int api, const std::vector<std::shared_ptr<YQPixelImage>>& images,
      const std::optional<nlohmann::json>& data);
  // The upload address of a kind under the current mode's base; nothing for an unknown kind.
  static std::optional<std::string> urlWithApi(int api);

  ~YQImageUpload();
  YQImageUpload(const YQImageUpload&) = delete;
  YQImageUpload& operator=(const YQImageUpload&) = delete;

  const std::string& version() const { return version_; }
  void setVersion(const std::optional<std::string>& version);  // nil is ignored
  void setSuccess(Success success) { success_ = std::move(success); }
  void setFailure(Failure failure) { failure_ = std::move(failure); }
  const platform::HttpTaskPtr& uploadTask() const { return uploadTask_; }
  const std::shared_ptr<platform::ProgressHUD>& hud() const { return hud_; }

  // Sends the upload and shows the overlay with "图片上传中..." (or the given text).
  void start();
  void startWithHudText(const std::string& text);
  // Cancels the upload: the failure callback gets the cancellation, the overlay goes.
  void cancle();

  // The completion: runs the callbacks, hides the overlay and the activity indicator, on the
  // main queue.
  void handlerResponse(const platform::HttpResponse& response, const nlohmann::json& object,
                       const std::optional<platform::Error>& error);

 private:
  YQImageUpload() = default;
  void finish(const platform::HttpResponse& response, const nlohmann::json& object,
              const std::optional<platform::Error>& error);

  std::string version_ = "v1";
  Success success_;
  Failure failure_;
  platform::HttpTaskPtr uploadTask_;
  std::shared_ptr<platform::ProgressHUD> hud_;
  // Keeps the upload alive from start (or cancellation) until its answer is handled.
  std::shared_ptr<YQImageUpload> running_;
};
