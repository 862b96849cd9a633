#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "service/YQBaseApi.h"

// Assorted calls: the user's feedback, the object-storage settings with a temporary
// credential, the cloud-video signature and relayed cloud-video calls, and the share
// information of the application and of a user or child. The answers are handed over as the
// service gave them (null when there is none); `done` comes on the main queue.
class YQCommonApi : public YQBaseApi {
 public:
  using AnswerDone = std::function<void(nlohmann::json)>;

  // Sends feedback: "content", "contact" ("" when none), then every entry of `extend` (which
  // wins over the two). `done` gets true after a 200.
  void sendFeedback(const Text& content, const Text& contact,
                    const std::optional<nlohmann::json>& extend, std::function<void(bool)> done);
  // The object-storage settings ("bucket", "endpoint", "domain", "Credentials").
  void getAliyunOSSSDKInfo(AnswerDone done);
  // The cloud-video signature ("sign", "bucket", "appid", "ttl"), only when it is an object.
  void getTCCloudSDKInfo(AnswerDone done);
  // Relays the cloud-video call `name`; `queryString` (e.g. "fileId=7") becomes the query.
  void getTCCloudApiResponseWithName(const Text& name, const Text& queryString, AnswerDone done);
  // The application's share information ("share_url", "share_img", "title", "message").
  void getShareAppInfo(AnswerDone done);
  // The signed-in user's share information, or that of one child when `babyId` is given.
  void getShareUserInfoWithBabyId(const Text& babyId, AnswerDone done);

 private:
  // Runs a share-information call: the answer after a 200, else null.
  void getShareInfoWithRequest(const YQApiOperation& operation,
                               const std::vector<std::string>& values, AnswerDone done);
};
