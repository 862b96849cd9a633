#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "service/YQBaseApi.h"

// Asks the service whether a newer patch script exists for this build.
class YQHotFixApi : public YQBaseApi {
 public:
  // `done` gets the service's answer as it is ("version", "url", "pre_version", "rsa"),
  // whatever its status; null only when no answer came. Sent without a token.
  void checkPatchUpdate(std::function<void(nlohmann::json)> done);
};
