#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform {

// A failure reported by the platform: a domain, a numeric code and extra information. The
// network layer uses kNetDomain with the codes below; callers may build their own (a
// rejected token is kUserAuthenticationRequired with the service's answer as user info).
class Error {
 public:
  static constexpr const char* kNetDomain = "platform.net";
  // The user-info key under which a cancelled or interrupted download leaves its resume data.
  static constexpr const char* kResumeDataKey = "NSURLSessionDownloadTaskResumeData";

  enum Code : long {
    kUnknown = -1,
    kCancelled = -999,
    kBadURL = -1000,
    kTimedOut = -1001,
    kUnsupportedURL = -1002,
    kNetworkConnectionLost = -1005,
    kHTTPTooManyRedirects = -1007,
    kNotConnectedToInternet = -1009,
    kBadServerResponse = -1011,
    kUserAuthenticationRequired = -1013,
    kSecureConnectionFailed = -1200,
    kServerCertificateUntrusted = -1202,
    kCannotCreateFile = -3000,
    kCannotWriteToFile = -3003,
  };

  Error() = default;
  Error(std::string domain, long code, std::string description = {},
        nlohmann::json userInfo = nlohmann::json::object());
  // An error of the network domain.
  static Error net(long code, std::string description = {});

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const std::string& localizedDescription() const { return description_; }
  const nlohmann::json& userInfo() const { return userInfo_; }
  nlohmann::json& userInfo() { return userInfo_; }

  bool isNet(long code) const { return domain_ == kNetDomain && code_ == code; }
  // The resume data carried in the user info, if any.
  std::optional<std::string> resumeData() const;
  // "domain code: description", for logs.
  std::string text() const;

 private:
  std::string domain_ = kNetDomain;
  long code_ = kUnknown;
  std::string description_;
  nlohmann::json userInfo_ = nlohmann::json::object();
};

}  // namespace platform
