#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "records/YQMessageModel.h"
#include "service/YQApiPage.h"
#include "service/YQBaseApi.h"

// The signed-in user's messages (likes and comments on the user's contents) and the three
// unread counts of messages, reading-circle posts and columnist articles. Every call sends the
// token; a missing required argument sends nothing and calls nothing back.
class YQMessageApi : public YQBaseApi {
 public:
  using Messages = YQApiPage<YQMessageModel>;

  // One page of messages from `offset` (none: "0"), with the overlay when it is allowed.
  // Another status gives (empty, "0"); no answer gives (empty, the offset that was sent).
  void getMessagesWithIndex(const std::optional<std::string>& offset, Messages::Done done);
  // DELETE one message: true after a 200, else false.
  void deleteWithId(const std::optional<std::string>& messageId, std::function<void(bool)> done);
  // DELETE all messages: true after a 200, else false.
  void deleteAll(std::function<void(bool)> done);

  // The unread counts hand over the answer as it came, whatever its status ("number",
  // "timestamp", "user_avatar"); nothing when no answer came.
  void messageUnreadCount(std::function<void(nlohmann::json)> done);
  void readerClubUnreadCountWithTimestamp(std::int64_t timestamp,
                                          std::function<void(nlohmann::json)> done);
  void columnistUnreadCountWithTimestamp(std::int64_t timestamp,
                                         std::function<void(nlohmann::json)> done);
};
