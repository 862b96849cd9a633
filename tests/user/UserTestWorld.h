/*
 * Extends the account test world to a signed-in user with a profile, two children and a push
 * client that the test can inspect. The constructor puts all of this in place before a test
 * creates its screen. Tests replace the profile or the children with the static store methods.
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../account/AccountTestWorld.h"
#include "platform/services/RecordingPushClient.h"
#include "records/YQBabyModel.h"
#include "records/YQUserModel.h"
#include "service/YQAccessToken.h"

namespace usertest {

// is_selected is text, "1" for the current child and "0" for the others, so a list should give "1"
// to one child.
inline nlohmann::json childJSON(const std::string& id, const std::string& name,
                                const std::string& selected) {
  return {{"baby_id", id}, {"name", name}, {"is_selected", selected}, {"birthday", "2021-04-12"}};
}

// The account world signed in as user "9" with a stored profile and two children, Tom (the
// current one) and Mia, and a recording push client.
struct UserWorld : accounttest::AccountWorld {
  UserWorld() {
    // The member's initializer has run before this body, so a real client is installed, and the
    // test reads the same object through pushClient.
    platform::PushClient::install(pushClient);
    YQAccessToken::manager().save("token-9");
    YQGlobalConfig::saveUserId("9");
    // The avatar points at this world's own service, so loading it stays local.
    storeUser({{"user_id", "9"},
               {"user_name", "sample"},
               {"signature", "和孩子一起读绘本"},
               {"avatar", service.url("/media/avatar.png")},
               {"mobile_phone", "13800000000"},
               {"is_columnist", "0"}});
    storeChildren({childJSON("21", "Tom", "1"), childJSON("22", "Mia", "0")});
  }

  static void storeUser(const nlohmann::json& user) {
    YQGlobalConfig::saveUser(YQUserModel::fromJSON(user));
  }
  static void storeChildren(const std::vector<nlohmann::json>& children) {
    std::vector<std::shared_ptr<YQBabyModel>> babies;
    for (const auto& child : children) babies.push_back(YQBabyModel::fromJSON(child));
    YQGlobalConfig::setBabies(babies);
  }
  // The texts of every message overlay shown so far.
  std::vector<std::string> shownMessages() { return driver.messages().texts(); }
  // Matches a whole message text, not part of it, and also finds messages that have already gone.
  bool showed(const std::string& text) {
    for (const auto& shown : shownMessages()) {
      if (shown == text) return true;
    }
    return false;
  }

  std::shared_ptr<platform::RecordingPushClient> pushClient =
      std::make_shared<platform::RecordingPushClient>();
};

}  // namespace usertest
