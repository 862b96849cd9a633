/*
 * Lists and deletes the user's messages and asks for three unread counts. Each method checks its
 * arguments and passes a constant operation, path values and an answer rule to the base class's
 * request(). The deletes reduce the answer to a bool, the list is decoded into a page, and the
 * counts pass the service's JSON on through raw(), so their callers must interpret it and cope
 * with error bodies.
 */
#include "service/YQMessageApi.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;
// clang-format off
const YQApiOperation kMessages{"getMessagesWithIndex:done:", Verb::Get, "syw/%@/user/messages?offset=%@", 1, true, /*overlay=*/true};
const YQApiOperation kDelete{"deleteWithId:done:", Verb::Delete, "syw/%@/user/messages/%@", 1, true, false, "request error:%@ ,at:%@"};
const YQApiOperation kDeleteAll{"deleteAll:", Verb::Delete, "syw/%@/user/messages", 1, true};
const YQApiOperation kMessageUnread{"messageUnreadCount:", Verb::Get, "syw/%@/user/messages/unread/number", 1, true};
const YQApiOperation kReaderClubUnread{"readerClubUnreadCountWithTimestamp:done:", Verb::Get, "syw/%@/circle/contents/unread/number?last_timestamp=%@", 1, true};
const YQApiOperation kColumnistUnread{"columnistUnreadCountWithTimestamp:done:", Verb::Get, "syw/%@/column/contents/unread/number?last_timestamp=%@", 1, true};
// clang-format on

// The answer as it came, whatever the status; nothing without an answer.
template <class Reply>
Reply raw() {
  // The three parts are the value used without an answer, the reader for a good answer and the
  // reader for another status. Both readers return the body unchanged, so the callback cannot tell
  // from the call itself whether the status was 200.
  return {json(), [](const json& answer) { return answer; },
          [](int, const json& answer) { return answer; }};
}
}  // namespace

void YQMessageApi::getMessagesWithIndex(const std::optional<std::string>& offset,
                                        Messages::Done done) {
  if (!done) return;
  const std::string sent = offset.value_or("0");
  // No answer keeps the offset that was sent, so that the list can ask for it again.
  Messages unanswered;
  // With "40" sent, no answer gives an empty page whose next is still "40", while an error status
  // gives a default page and the position is lost.
  unanswered.next = sent;
  request<Messages>(
      kMessages, {sent}, std::nullopt,
      {unanswered, [](const json& answer) { return Messages::ofObject(kMessages, answer); },
       [](int, const json&) { return Messages(); }},
      Messages::handingTo(std::move(done)));
}

void YQMessageApi::deleteWithId(const std::optional<std::string>& messageId,
                                std::function<void(bool)> done) {
  // The id is what sets this path apart from the one deleteAll uses, so a missing id ends here and
  // sends nothing.
  if (!messageId || !done) return;
  request<bool>(kDelete, {*messageId}, std::nullopt, yesOn200(), std::move(done));
}

void YQMessageApi::deleteAll(std::function<void(bool)> done) {
  if (!done) return;
  // Uses the same path as the list without its query; only the verb makes it a deletion.
  request<bool>(kDeleteAll, {}, std::nullopt, yesOn200(), std::move(done));
}

void YQMessageApi::messageUnreadCount(std::function<void(json)> done) {
  if (!done) return;
  request<json>(kMessageUnread, {}, std::nullopt, raw<Reply<json>>(), std::move(done));
}

void YQMessageApi::readerClubUnreadCountWithTimestamp(std::int64_t timestamp,
                                                      std::function<void(json)> done) {
  if (!done) return;
  // The timestamp goes into the query as decimal text, so 1700000000 gives
  // last_timestamp=1700000000. It is not range-checked: zero and negative values are sent as they
  // are.
  request<json>(kReaderClubUnread, {std::to_string(timestamp)}, std::nullopt, raw<Reply<json>>(),
                std::move(done));
}

void YQMessageApi::columnistUnreadCountWithTimestamp(std::int64_t timestamp,
                                                     std::function<void(json)> done) {
  if (!done) return;
  // Works as the reader club count does, with the column path in its place.
  request<json>(kColumnistUnread, {std::to_string(timestamp)}, std::nullopt, raw<Reply<json>>(),
                std::move(done));
}
