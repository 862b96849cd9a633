/*
 * Notes what the program asks of push notifications without contacting a service. The kinds and
 * the start arguments keep only their last values, while tokens, payloads and aliases pile up in
 * call order.
 */
#include "platform/services/RecordingPushClient.h"

#include "platform/base/MainQueue.h"

namespace platform {

void RecordingPushClient::registerForRemoteNotifications(const std::vector<std::string>& kinds) {
  kinds_ = kinds;
}

void RecordingPushClient::start(const nlohmann::json& launchOptions, const std::string& appKey,
                                const std::string& channel, bool production) {
  start_ = Start{launchOptions, appKey, channel, production};
}

void RecordingPushClient::registerDeviceToken(const std::string& token) {
  tokens_.push_back(token);
}

void RecordingPushClient::handleRemoteNotification(const nlohmann::json& payload) {
  payloads_.push_back(payload);
}

void RecordingPushClient::showLocalNotificationAtFront(const nlohmann::json& notification) {
  local_.push_back(notification);
}

void RecordingPushClient::resetBadge() { ++badgeResets_; }

void RecordingPushClient::setAlias(const std::optional<std::string>& alias, AliasCompletion done) {
  aliases_.push_back(alias);
  // Code and alias are copied now, so a result scripted before the completion runs does not change
  // it; no alias arrives as empty text.
  MainQueue::shared().async([done = std::move(done), code = aliasResult_, alias] {
    if (done) done(code, alias.value_or(""));
  });
}

}  // namespace platform
