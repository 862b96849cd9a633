#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The push-notification client: registration, device token, payloads, badge and alias.
class PushClient {
 public:
  // Alias registration result: 0 is success, as the push service reports it.
  using AliasCompletion = std::function<void(int resultCode, const std::string& alias)>;

  virtual ~PushClient() = default;

  static PushClient& shared();
  static void install(std::shared_ptr<PushClient> client);

  // Kinds: "badge", "sound", "alert".
  virtual void registerForRemoteNotifications(const std::vector<std::string>& kinds) = 0;
  virtual void start(const nlohmann::json& launchOptions, const std::string& appKey,
                     const std::string& channel, bool production) = 0;
  virtual void registerDeviceToken(const std::string& token) = 0;
  virtual void handleRemoteNotification(const nlohmann::json& payload) = 0;
  virtual void showLocalNotificationAtFront(const nlohmann::json& notification) = 0;
  virtual void resetBadge() = 0;
  // No tags; the alias is the user id (or none). The completion arrives on the main queue.
  virtual void setAlias(const std::optional<std::string>& alias, AliasCompletion done) = 0;
};

}  // namespace platform
