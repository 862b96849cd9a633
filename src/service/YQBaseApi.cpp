/*
 * Sends one operation and keeps the state around it: the latest runner and the overlay. The typed
 * frames of the header wrap the caller's callback and hand it to send, which fills the path,
 * builds the request and starts a new runner. Callbacks reach the object through self_, a shared
 * slot that the destructor clears, so an answer that comes late does not touch a destroyed object.
 */
#include "service/YQBaseApi.h"

#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "records/YQAvatarModel.h"
#include "service/YQApiReplies.h"
#include "service/YQImageUpload.h"
#include "service/YQRequest.h"
#include "service/YQServicePath.h"

using nlohmann::json;

YQBaseApi::YQBaseApi() : self_(std::make_shared<YQBaseApi*>(this)) {}

YQBaseApi::~YQBaseApi() {
  *self_ = nullptr;
  // The slot is already cleared here, so the cancelled call's failure callback finds no object to
  // work on; endLoading below removes the overlay instead.
  if (cancelsOnDestruction_ && apiRequest_) apiRequest_->cancle();
  endLoading();
}

std::optional<std::string> YQBaseApi::apiVersion(int prefix) {
  switch (prefix) {
    case 0:
    case 2:
      return "v1";
    case 1:
      return "v2";
    default:
      return std::nullopt;
  }
}

void YQBaseApi::logFailure(const YQApiOperation& operation, const platform::Error& error) {
  if (!operation.errorLog) return;
  platform::Log::error(platform::Text::format(operation.errorLog, {error.text(), operation.name}));
}

void YQBaseApi::send(const YQApiOperation& operation, const std::vector<std::string>& values,
                     const std::optional<json>& body, YQApiRuquest::Success success,
                     YQApiRuquest::Failure failure) {
  std::vector<std::string> pathValues;
  pathValues.reserve(values.size() + 1);
  // The version goes first because the path's first "%@" takes it: prefix 0 with the value "7"
  // gives "v1", "7". An unknown prefix writes "(null)" into the path.
  pathValues.push_back(apiVersion(operation.prefix).value_or("(null)"));
  pathValues.insert(pathValues.end(), values.begin(), values.end());
  const YQServicePath path(operation.path, pathValues);
  if (operation.overlay) beginLoading();

  YQRequest builder;
  platform::HttpRequest request;
  switch (operation.verb) {
    case YQApiOperation::Verb::Get:
      // A body given for a GET is not sent.
      request = builder.get(path, operation.needToken);
      break;
    case YQApiOperation::Verb::Post:
      request = builder.post(path, body, operation.needToken);
      break;
    case YQApiOperation::Verb::Put:
      request = builder.put(path, body, operation.needToken);
      break;
    case YQApiOperation::Verb::Delete:
      request = builder.del(path, body, operation.needToken);
      break;
  }

  // An earlier runner is not cancelled: it still calls its own callbacks.
  apiRequest_ = YQApiRuquest::initWithRequest(std::move(request));
  apiRequest_->setShowsNetworkMessage(showsNetworkMessages_);
  std::weak_ptr<YQBaseApi*> weakSelf = self_;
  const bool overlay = operation.overlay;
  auto hideOverlay = [weakSelf, overlay] {
    // The flag is copied from the operation, so a call without an overlay does not hide one that
    // another call put up.
    if (!overlay) return;
    if (auto self = weakSelf.lock(); self && *self) (*self)->endLoading();
  };
  apiRequest_->setSuccess([hideOverlay, success](int status, const json& object) {
    hideOverlay();
    // Runs even when the API object is gone; only the overlay step depends on it.
    success(status, object);
  });
  apiRequest_->setFailure([hideOverlay, failure](const platform::Error& error) {
    hideOverlay();
    failure(error);
  });
  apiRequest_->start();
}

void YQBaseApi::beginLoading() {
  // An overlay already on screen is kept, so an object has at most one.
  if (!showProgressView_ || loadingHUD_) return;
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  loadingHUD_ = platform::ProgressHUD::showAdded(window, true);
  loadingHUD_->setRemoveFromSuperViewOnHide(true);
}

void YQBaseApi::endLoading() {
  if (!loadingHUD_) return;
  loadingHUD_->hideAnimated(true);
  // Letting go of it makes a second endLoading do nothing and allows a later call to show a new
  // one.
  loadingHUD_.reset();
}

void YQBaseApi::uploadAvatar(int uploadKind, const YQApiOperation& operation,
                             const std::shared_ptr<YQPixelImage>& image,
                             std::function<void(std::shared_ptr<YQAvatarModel>)> done) {
  auto upload = YQImageUpload::initWithApi(uploadKind, {image}, std::nullopt);
  upload->setSuccess([done, operation](const nlohmann::json& answer) {
    done(answer.is_object() ? YQApiReplies::record<YQAvatarModel>(operation, answer) : nullptr);
  });
  upload->setFailure([done, operation](const platform::Error& error) {
    // logFailure is static and the callbacks hold copies, so neither needs the API object, which
    // may be gone by then.
    logFailure(operation, error);
    done(nullptr);
  });
  upload->start();
}
