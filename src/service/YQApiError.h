#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The service's error answer: {"code": text, "message": text for the user}.
class YQApiError {
 public:
  explicit YQApiError(const nlohmann::json& answer);

  int64_t code() const { return code_; }
  const std::optional<std::string>& message() const { return message_; }

  // The number of a service error code; 0 for any code outside the table.
  static int64_t codeForText(const std::optional<std::string>& code);

 private:
  int64_t code_ = 0;
  std::optional<std::string> message_;
};
