#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/YQLookup.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/net/CallOutcome.h"
#include "platform/net/Error.h"
#include "service/YQApiOperation.h"
#include "service/YQApiRuquest.h"

class YQAvatarModel;
class YQPixelImage;
namespace platform {
class ProgressHUD;
}

// The base of the per-area API classes: the version segment of their paths, the optional
// progress overlay, and the one frame every operation follows (path, request, runner,
// overlay, decoding, failure log). Destroying an API object cancels its latest call.
class YQBaseApi {
 public:
  YQBaseApi();
  virtual ~YQBaseApi();
  YQBaseApi(const YQBaseApi&) = delete;
  YQBaseApi& operator=(const YQBaseApi&) = delete;

  // The value types of the operations: a text that may be nil, a list of records, and a list
  // that may be nil where nil and empty differ.
  using Text = std::optional<std::string>;
  template <class T>
  using List = std::vector<std::shared_ptr<T>>;
  template <class T>
  using OptionalList = std::optional<List<T>>;

  // 0 → "v1", 1 → "v2", 2 → "v1", anything else nothing.
  static std::optional<std::string> apiVersion(int prefix);

  bool showProgressView() const { return showProgressView_; }
  void setShowProgressView(bool show) { showProgressView_ = show; }
  void beginLoading();
  void endLoading();
  const std::shared_ptr<platform::ProgressHUD>& loadingHUD() const { return loadingHUD_; }
  // Cleared by a caller that tells the user itself what a failed call means: its calls then
  // show no network message of their own (see YQApiRuquest::setShowsNetworkMessage).
  void setShowsNetworkMessages(bool shows) { showsNetworkMessages_ = shows; }

  // The runner of the latest call.
  const std::shared_ptr<YQApiRuquest>& apiRequest() const { return apiRequest_; }

 protected:
  // What `done` gets: `on200` of the JSON after a 200; `otherwise` of the status and JSON
  // after another status (when given), else `initial`; `initial` after a failure, unless
  // `takesFailure` (when given) answers true: it has dealt with that failure, `done` is not
  // called. It gets the failure with what the one outcome rule makes of it.
  template <class Result>
  struct Reply {
    Result initial;
    std::function<Result(const nlohmann::json&)> on200;
    std::function<Result(int status, const nlohmann::json&)> otherwise = nullptr;
    std::function<bool(const platform::Error&, platform::CallOutcome::Kind)> takesFailure = nullptr;
  };

  // The frame: values fill the path after the version segment; the body is the JSON body.
  template <class Result>
  void request(const YQApiOperation& operation, const std::vector<std::string>& values,
               const std::optional<nlohmann::json>& body, Reply<Result> reply,
               std::function<void(Result)> done) {
    auto shared = std::make_shared<Reply<Result>>(std::move(reply));
    // The operations that check no arguments may be given no callback: nothing is called then.
    auto success = [shared, done](int status, const nlohmann::json& object) {
      if (!done) return;
      if (status == 200) {
        done(shared->on200 ? shared->on200(object) : shared->initial);
      } else {
        done(shared->otherwise ? shared->otherwise(status, object) : shared->initial);
      }
    };
    auto failure = [shared, done, operation](const platform::Error& error) {
      logFailure(operation, error);
      if (shared->takesFailure &&
          shared->takesFailure(error, platform::CallOutcome::ofError(error))) {
        return;
      }
      if (done) done(shared->initial);
    };
    send(operation, values, body, std::move(success), std::move(failure));
  }

  // A call that creates something the user would not want twice. `made` reads what a 200 made
  // (nothing when the answer is not it). The answer is sorted by the one outcome rule: found
  // (made), not there (refused for what the request is or for want of a token, or it never
  // left), or cannot tell (it left and any other answer or failure may have come after the
  // service acted: a lost or unreadable answer, a 3xx, a 5xx, a 2xx that is not what it made).
  template <class Made>
  void create(const YQApiOperation& operation, const std::vector<std::string>& values,
              const nlohmann::json& body,
              std::function<std::optional<Made>(const nlohmann::json&)> made,
              std::function<void(YQLookup<Made>)> done) {
    using Result = YQLookup<Made>;
    using platform::CallOutcome;
    Reply<Result> reply{Result::unknown("no answer"),
                        [made](const nlohmann::json& answer) {
                          auto record = made(answer);
                          return record ? Result::found(std::move(*record))
                                        : Result::unknown("the answer is not what the call made");
                        },
                        [](int status, const nlohmann::json&) {
                          if (CallOutcome::ofAnswer(status, false) == CallOutcome::Kind::Refused) {
                            return Result::absent();
                          }
                          return Result::unknown("answered " + std::to_string(status));
                        },
                        [done](const platform::Error& error, CallOutcome::Kind) {
                          if (!done) return true;
                          if (CallOutcome::neverLeft(error) ||
                              error.isNet(platform::Error::kUserAuthenticationRequired)) {
                            done(Result::absent());
                          } else {
                            done(Result::unknown(error.text()));
                          }
                          return true;
                        }};
    request<Result>(operation, values, body, std::move(reply), std::move(done));
  }

  // A missing value goes into a path or query as the platform writes nothing.
  static std::string orNull(const Text& value) { return value.value_or("(null)"); }

  // The yes/no result: YES exactly after a 200, NO otherwise.
  static Reply<bool> yesOn200() {
    return {false, [](const nlohmann::json&) { return true; }};
  }

  // Hands the values of a tuple to a callback of several arguments (when there is one).
  template <class... Values>
  static std::function<void(std::tuple<Values...>)> spread(std::function<void(Values...)> done) {
    return [done = std::move(done)](std::tuple<Values...> values) {
      if (done) std::apply(done, std::move(values));
    };
  }

  // The untyped frame: builds and starts the call; the callbacks come on the main queue,
  // after the overlay (if any) was hidden.
  void send(const YQApiOperation& operation, const std::vector<std::string>& values,
            const std::optional<nlohmann::json>& body, YQApiRuquest::Success success,
            YQApiRuquest::Failure failure);
  static void logFailure(const YQApiOperation& operation, const platform::Error& error);

  // Uploads one avatar picture of an upload kind; `done` gets the avatar record after a 2xx
  // dictionary, else nothing. The upload outlives the API object.
  static void uploadAvatar(int uploadKind, const YQApiOperation& operation,
                           const std::shared_ptr<YQPixelImage>& image,
                           std::function<void(std::shared_ptr<YQAvatarModel>)> done);

  // Cleared by an API class whose calls outlive it.
  bool cancelsOnDestruction_ = true;

  // Null once the object is destroyed: for a callback that goes on with a further call.
  std::weak_ptr<YQBaseApi*> weakSelf() const { return self_; }

 private:
  bool showProgressView_ = false;
  bool showsNetworkMessages_ = true;
  std::shared_ptr<platform::ProgressHUD> loadingHUD_;
  std::shared_ptr<YQApiRuquest> apiRequest_;
  // The callbacks see the object through this (they do not keep it alive).
  std::shared_ptr<YQBaseApi*> self_;
};
