/*
 * Takes the message and a numeric code out of a service's error answer. The two are read
 * independently, and one that is absent or not a string leaves its member at its initial value.
 */
#include "service/YQApiError.h"

#include <map>

YQApiError::YQApiError(const nlohmann::json& answer) {
  if (!answer.is_object()) return;
  if (auto message = answer.find("message"); message != answer.end() && message->is_string()) {
    message_ = message->get<std::string>();
  }
  if (auto code = answer.find("code"); code != answer.end() && code->is_string()) {
    code_ = codeForText(code->get<std::string>());
  }
}

// "NotFound" gives 7. A missing code and an unlisted one both give 0, so 0 does not tell them
// apart.
int64_t YQApiError::codeForText(const std::optional<std::string>& code) {
  static const std::map<std::string, int64_t> kCodes = {
      {"InvalidToken", 1},         {"ValidationError", 2},   {"AccountNotExist", 3},
      {"InvalidPassword", 4},      {"InvalidSMSCode", 5},    {"NotFound", 7},
      {"AccountHasExist", 8},      {"MobileHasBinded", 9},   {"EmptyPassword", 10},
      {"VerifyTimesExceeded", 11}, {"EmptyBabyChannel", 12}, {"UserNotBuy", 13},
  };
  if (!code) return 0;
  auto found = kCodes.find(*code);
  return found == kCodes.end() ? 0 : found->second;
}
