/*
 * Builds failure values and reads back what they carry, resume data included.
 */
#include "platform/net/Error.h"

namespace platform {

// User info that is not a JSON object, such as null or an array, is replaced by an empty object.
Error::Error(std::string domain, long code, std::string description, nlohmann::json userInfo)
    : domain_(std::move(domain)),
      code_(code),
      description_(std::move(description)),
      userInfo_(userInfo.is_object() ? std::move(userInfo) : nlohmann::json::object()) {}

Error Error::net(long code, std::string description) {
  return Error(kNetDomain, code, std::move(description));
}

std::optional<std::string> Error::resumeData() const {
  auto it = userInfo_.find(kResumeDataKey);
  // A value of another type counts as absent, so get never throws here.
  if (it == userInfo_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string Error::text() const {
  std::string line = domain_ + " " + std::to_string(code_);
  if (!description_.empty()) line += ": " + description_;
  return line;
}

}  // namespace platform
