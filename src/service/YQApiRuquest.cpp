/*
 * Carries one service call from the network thread to the main queue and sorts its outcome into
 * success or failure. A runner is built first, then given its callbacks, then started. The
 * completion decodes the body on the network thread and passes it on, and the status rules run on
 * the main queue. From start until then the runner holds itself in running_, so a caller may drop
 * its own pointer.
 */
#include "service/YQApiRuquest.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/JsonText.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/net/NetworkActivity.h"

using nlohmann::json;
using platform::Error;

namespace {
bool isJSONType(const std::string& mime) {
  return mime == "application/json" || mime == "text/json" || mime == "text/javascript";
}

// Gives a text only for a timeout and the two connection codes; a cancellation or a bad status has
// none, so those calls fail without a message on screen.
std::optional<std::string> networkMessage(const std::optional<Error>& error) {
  if (!error) return std::nullopt;
  switch (error->code()) {
    case Error::kTimedOut:
      return "请求超时";
    case Error::kNotConnectedToInternet:
    case Error::kNetworkConnectionLost:
      return "网络连接中断";
    default:
      return std::nullopt;
  }
}

bool isInvalidToken(const json& object) {
  if (!object.is_object()) return false;
  auto code = object.find("code");
  return code != object.end() && code->is_string() &&
         code->get_ref<const std::string&>() == "InvalidToken";
}

// A status without a transport error (an answer of 500 and above, or below 200).
Error unacceptableStatus(int status) {
  return Error(Error::kNetDomain, Error::kBadServerResponse,
               "Request failed: unacceptable status (" + std::to_string(status) + ")");
}
}  // namespace

std::shared_ptr<YQApiRuquest> YQApiRuquest::initWithRequest(platform::HttpRequest request) {
  std::shared_ptr<YQApiRuquest> runner(new YQApiRuquest());
  runner->url_ = request.url;
  // Weak, because the runner owns the task and the task holds this callback: a strong pointer
  // would form a cycle, and a runner that was never started would not be freed.
  std::weak_ptr<YQApiRuquest> weak = runner;
  runner->dataTask_ = serviceSession()->dataTask(
      std::move(request), [weak](const platform::HttpResponse& response, const std::string& body,
                                 const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        // The answer is handed on, never copied: a copy walks the whole value again.
        auto object = std::make_shared<const json>(decodeAnswer(response, body));
        platform::MainQueue::shared().async(
            [self, response, object, error] { self->handlerResponse(response, *object, error); });
      });
  return runner;
}

const platform::HttpSessionPtr& YQApiRuquest::serviceSession() {
  static const platform::HttpSessionPtr session = [] {
    auto configuration = platform::SessionConfiguration::defaultConfiguration();
    configuration.callbackQueue = platform::SessionConfiguration::CallbackQueue::InPlace;
    return platform::HttpSession::make(configuration);
  }();
  return session;
}

YQApiRuquest::~YQApiRuquest() {
  if (dataTask_) dataTask_->cancel();
}

json YQApiRuquest::decodeAnswer(const platform::HttpResponse& response, const std::string& body) {
  // An empty body, another MIME type and text that does not parse all give null. None of them is a
  // failure by itself: a 200 with such a body still reaches the success callback.
  if (body.empty() || !isJSONType(response.mimeType())) return nullptr;
  auto parsed = platform::JsonText::parse(body);
  return parsed.is_discarded() ? json(nullptr) : parsed;
}

void YQApiRuquest::start() {
  if (!success_ || !dataTask_) return;
  // Set before resume: the completion locks a weak pointer and would drop the answer if the caller
  // had already let the runner go.
  running_ = shared_from_this();
  dataTask_->resume();
  platform::NetworkActivity::setIndicatorVisible(true);
}

void YQApiRuquest::cancle() {
  if (dataTask_) dataTask_->cancel();
  platform::NetworkActivity::setIndicatorVisible(false);
}

void YQApiRuquest::handlerResponse(const platform::HttpResponse& response, const json& object,
                                   const std::optional<Error>& error) {
  // The runner may be let go by its callbacks; it lives until the rules have run.
  auto keepAlive = std::move(running_);
  finish(response, object, error);
  platform::NetworkActivity::setIndicatorVisible(false);
}

void YQApiRuquest::finish(const platform::HttpResponse& response, const json& object,
                          const std::optional<Error>& error) {
  if (YQGlobalConfig::isEnableDebug()) {
    platform::Log::debug("response data:" +
                         platform::Text::describe(platform::Log::masked(object)));
  }
  // A transport error counts as status 0 whatever the response holds, so it takes the failure
  // branch below together with 5xx answers.
  const int status = error ? 0 : response.statusCode;
  if (status < 200 || status >= 500) {
    if (auto message = networkMessage(error); message && showsNetworkMessage_) {
      YQTool::showMessage(*message);
    }
    if (failure_) failure_(error ? *error : unacceptableStatus(status));
    return;
  }
  // A 201 or 204 is also reported as 200, so callers need to compare with 200 only.
  if (status < 300) {
    if (success_) success_(200, object);
    return;
  }
  // Another address answered (a sign-in page of the network, a moved host): its status says
  // nothing of this request, which may be sent again later.
  if (!response.url.empty() && response.url != url_) {
    if (failure_) {
      failure_(Error(Error::kNetDomain, Error::kBadServerResponse,
                     "answered " + std::to_string(status) + " by another address"));
    }
    return;
  }
  // Both conditions are needed: a 401 with another code is handed to the success callback as a
  // plain 401. The notification is posted before the failure callback is called.
  if (status == 401 && isInvalidToken(object)) {
    platform::NotificationCenter::defaultCenter().post(kInvalidTokenNotification, object);
    if (failure_) {
      failure_(Error(Error::kNetDomain, Error::kUserAuthenticationRequired,
                     "User authentication required", object));
    }
    return;
  }
  // What is left is a 3xx or 4xx from the asked address. It counts as an answer, so a 404 arrives
  // here with its JSON and the caller decides what it means.
  if (success_) success_(status, object);
}
