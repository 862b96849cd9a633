/*
 * Builds a multipart upload, sends it and reports the outcome on the main queue. initWithApi
 * prepares the task, and callbacks should be set before start, which resumes it and shows the
 * overlay. The answer passes through handlerResponse to finish, which calls one of the callbacks
 * and then clears the overlay and indicator. While the upload runs the object holds a reference to
 * itself, so a caller may drop its own pointer.
 */
#include "service/YQImageUpload.h"

#include <array>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "service/YQApiRuquest.h"
#include "service/YQRequest.h"

using nlohmann::json;

namespace {

// One kind of upload: where it goes and how its parts are named ("%@": the picture's index).
struct UploadKind {
  const char* path;
  const char* version;
  const char* partName;
  const char* fileName;
};

// The position in this table is the Api value, so the order must match the enum: 2 selects the
// content images.
constexpr std::array<UploadKind, 4> kKinds = {{
    {"account/%@/users/avatars", "v1", "avatar", "avatar.png"},
    {"account/%@/user/babies/avatars", "v1", "avatar", "avatar.png"},
    {"syw/%@/contents/images", "v2", "contentImage_%@", "content%@.png"},
    {"syw/%@/contents/cover", "v2", "cover", "cover.png"},
}};

// The kind arrives as a plain int, so both ends are checked: -1 and 4 give null, 0 to 3 an entry.
const UploadKind* kindOf(int api) {
  if (api < 0 || api >= static_cast<int>(kKinds.size())) return nullptr;
  return &kKinds[static_cast<std::size_t>(api)];
}

// The overlay stands this far above the window's centre.
constexpr double kHudOffset = -100;
// What a status outside 2xx reports, as the platform words an unacceptable answer.
constexpr long kBadServerResponse = -1011;

}  // namespace

std::optional<std::string> YQImageUpload::urlWithApi(int api) {
  const UploadKind* kind = kindOf(api);
  if (!kind) return std::nullopt;
  // For kind 2 this gives the base followed by /syw/v2/contents/images.
  return YQRequest::baseURLForCurrentMode() + "/" +
         platform::Text::format(kind->path, {kind->version});
}

std::shared_ptr<YQImageUpload> YQImageUpload::initWithApi(
    int api, const std::vector<std::shared_ptr<YQPixelImage>>& images,
    const std::optional<json>& data) {
  const UploadKind* kind = kindOf(api);
  if (!kind) return nullptr;
  std::shared_ptr<YQImageUpload> upload(new YQImageUpload());

  platform::MultipartForm form;
  if (data && data->is_object()) {
    for (auto it = data->begin(); it != data->end(); ++it) {
      form.appendField(it.key(), platform::Text::describe(it.value()));
    }
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A null image is skipped but still uses up its index: for {a, null, b} the content parts are
    // contentImage_0 and contentImage_2, so the names keep the caller's positions.
    if (!images[i]) continue;
    const std::string index = std::to_string(i);
    form.appendFile(platform::Text::format(kind->partName, {index}),
                    platform::Text::format(kind->fileName, {index}), "image/png",
                    images[i]->pngData());
  }

  // The optional has a value here, because the same kind was already found above.
  platform::HttpRequest request(*urlWithApi(api), "POST");
  request.setValue(YQRequest::kClientType, "X-YW-Client-Type");
  request.setValue(YQRequest::authorizationValue(), "Authorization");

  // The upload owns the task, so a strong capture in the task's callback could form a cycle that
  // keeps an upload alive even if it is never started. With the weak one, an answer for a
  // destroyed upload is dropped.
  std::weak_ptr<YQImageUpload> weak = upload;
  upload->uploadTask_ = YQApiRuquest::serviceSession()->uploadTask(
      std::move(request), form,
      [weak](const platform::HttpResponse& response, const std::string& body,
             const std::optional<platform::Error>& error) {
        if (auto self = weak.lock()) {
          self->handlerResponse(response, YQApiRuquest::decodeAnswer(response, body), error);
        }
      });
  return upload;
}

YQImageUpload::~YQImageUpload() = default;

void YQImageUpload::setVersion(const std::optional<std::string>& version) {
  if (version) version_ = *version;
}

void YQImageUpload::start() { startWithHudText(kDefaultHudText); }

void YQImageUpload::startWithHudText(const std::string& text) {
  if (!uploadTask_) return;
  // From here the object owns itself until finish resets this. Without it, a caller that lets go
  // of its pointer would destroy the upload, and the weak callback would find nothing.
  running_ = shared_from_this();
  uploadTask_->resume();
  platform::NetworkActivity::setIndicatorVisible(true);
  // An overlay that is still showing is kept, so a repeated start does not stack a second one.
  // Without a key window the upload goes on with no overlay.
  if (hud_) return;
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  hud_ = platform::ProgressHUD::showAdded(window, true);
  hud_->setRemoveFromSuperViewOnHide(true);
  hud_->setMode(platform::ProgressHUDMode::Indeterminate);
  hud_->setOffset({0, kHudOffset});
  hud_->label()->setText(text);
}

void YQImageUpload::cancle() {
  if (uploadTask_) {
    running_ = shared_from_this();  // so that the cancellation still reaches the failure callback
    uploadTask_->cancel();
  }
  platform::NetworkActivity::setIndicatorVisible(false);
  if (hud_) {
    // The overlay is released at once and not when the cancellation arrives; finish then finds
    // none and skips that step.
    hud_->hideAnimated(true);
    hud_.reset();
  }
}

void YQImageUpload::handlerResponse(const platform::HttpResponse& response, const json& object,
                                    const std::optional<platform::Error>& error) {
  // The queued block holds a strong reference, so the object outlives the wait for the main queue.
  // This needs an object owned by a shared_ptr, which the private constructor and initWithApi
  // ensure.
  auto self = shared_from_this();
  platform::MainQueue::shared().async(
      [self, response, object, error] { self->finish(response, object, error); });
}

void YQImageUpload::finish(const platform::HttpResponse& response, const json& object,
                           const std::optional<platform::Error>& error) {
  const int status = response.statusCode;
  // An error outranks the status. Without one, 204 succeeds, while 304 and 401 fail with an error
  // that carries the status and the decoded body.
  if (!error && status >= 200 && status < 300) {
    if (success_) success_(object);
  } else if (failure_) {
    if (error) {
      failure_(*error);
    } else {
      failure_(platform::Error(platform::Error::kNetDomain, kBadServerResponse,
                               "Request failed: " + std::to_string(status),
                               {{"statusCode", status}, {"response", object}}));
    }
  }
  if (YQGlobalConfig::isEnableDebug()) {
    platform::Log::debug("response data = " +
                         platform::Text::describe(platform::Log::masked(object)));
  }
  if (hud_) {
    hud_->hideAnimated(true);
    hud_.reset();
  }
  platform::NetworkActivity::setIndicatorVisible(false);
  // Ends the self-reference last. Even if this was the only other owner, the queued block still
  // holds the object until finish returns.
  running_.reset();
}
