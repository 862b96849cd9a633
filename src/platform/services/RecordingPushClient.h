/*
 * Declares a push client that turns each call into a record a test can read back. The overrides
 * fill the private fields and the const accessors expose them by reference, so a held reference
 * shows later calls too. Only setAlias answers its caller, with a code set beforehand.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/services/PushClient.h"

namespace platform {

class RecordingPushClient : public PushClient {
 public:
  struct Start {
    nlohmann::json launchOptions;
    std::string appKey;
    std::string channel;
    bool production = false;
  };

  void registerForRemoteNotifications(const std::vector<std::string>& kinds) override;
  void start(const nlohmann::json& launchOptions, const std::string& appKey,
             const std::string& channel, bool production) override;
  void registerDeviceToken(const std::string& token) override;
  void handleRemoteNotification(const nlohmann::json& payload) override;
  void showLocalNotificationAtFront(const nlohmann::json& notification) override;
  void resetBadge() override;
  void setAlias(const std::optional<std::string>& alias, AliasCompletion done) override;

  // Stays in force for each later setAlias until changed; set it before the call it should answer.
  void scriptAliasResult(int code) { aliasResult_ = code; }

  const std::vector<std::string>& registeredKinds() const { return kinds_; }
  // Empty until start is called, which tells "never started" from a start with empty arguments.
  const std::optional<Start>& started() const { return start_; }
  const std::vector<std::string>& deviceTokens() const { return tokens_; }
  const std::vector<nlohmann::json>& payloads() const { return payloads_; }
  const std::vector<nlohmann::json>& localNotifications() const { return local_; }
  int badgeResets() const { return badgeResets_; }
  // An entry without a value is a call that cleared the alias.
  const std::vector<std::optional<std::string>>& aliases() const { return aliases_; }

 private:
  std::vector<std::string> kinds_;
  std::optional<Start> start_;
  std::vector<std::string> tokens_;
  std::vector<nlohmann::json> payloads_;
  std::vector<nlohmann::json> local_;
  int badgeResets_ = 0;
  int aliasResult_ = 0;
  std::vector<std::optional<std::string>> aliases_;
};

}  // namespace platform
