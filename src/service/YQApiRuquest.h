#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/HttpSession.h"

// Runs one service request and reports on the main queue: the success callback gets the
// status (200 for every 2xx) and the decoded JSON (null when absent); the failure callback gets
// the error (also for a status other than 2xx that another address answered, after
// redirections). Shows the network messages and announces a rejected token.
class YQApiRuquest : public std::enable_shared_from_this<YQApiRuquest> {
 public:
  static constexpr const char* kInvalidTokenNotification =
      "com.syw.responseInvalidTokenNotification";

  using Success = std::function<void(int status, const nlohmann::json& object)>;
  using Failure = std::function<void(const platform::Error& error)>;

  // A runner whose task for `request` exists but has not started.
  static std::shared_ptr<YQApiRuquest> initWithRequest(platform::HttpRequest request);
  ~YQApiRuquest();
  YQApiRuquest(const YQApiRuquest&) = delete;
  YQApiRuquest& operator=(const YQApiRuquest&) = delete;

  void setSuccess(Success success) { success_ = std::move(success); }
  void setFailure(Failure failure) { failure_ = std::move(failure); }
  // Whether a failed call shows its network message ("请求超时", "网络连接中断"); a caller
  // that tells the user itself what the failure means clears it.
  void setShowsNetworkMessage(bool shows) { showsNetworkMessage_ = shows; }
  const Success& success() const { return success_; }
  const Failure& failure() const { return failure_; }
  const platform::HttpTaskPtr& dataTask() const { return dataTask_; }

  // Sends the request, but only when a success callback is set.
  void start();
  // Cancels the request; the failure callback still gets the cancellation.
  void cancle();

  // The completion: applies the status rules on the main queue.
  void handlerResponse(const platform::HttpResponse& response, const nlohmann::json& object,
                       const std::optional<platform::Error>& error);

  // The one session of every service call (and image upload), so that its limit of connections
  // per host and its kept connections hold for the whole application. Its completions run on
  // the network thread, which decodes the answer and hands it to the main queue.
  static const platform::HttpSessionPtr& serviceSession();

  // The decoded answer: JSON when the answer declares a JSON type, else null.
  static nlohmann::json decodeAnswer(const platform::HttpResponse& response,
                                     const std::string& body);

 private:
  YQApiRuquest() = default;
  void finish(const platform::HttpResponse& response, const nlohmann::json& object,
              const std::optional<platform::Error>& error);

  // The address asked; an answer from another (after redirections) is no answer of it.
  std::string url_;
  Success success_;
  Failure failure_;
  bool showsNetworkMessage_ = true;
  platform::HttpTaskPtr dataTask_;
  // Keeps the runner alive from start until its completion has run.
  std::shared_ptr<YQApiRuquest> running_;
};
