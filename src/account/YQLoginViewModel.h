#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class YQUserApi;

// The password sign-in call and the check whether a mobile number belongs to an account that
// was made through an outside account. Each screen that uses it has its own.
class YQLoginViewModel {
 public:
  using Text = std::optional<std::string>;

  YQLoginViewModel();
  ~YQLoginViewModel();

  // Empty fields are refused with a message and complete with nothing (null); otherwise the
  // service's reply whatever its status, or null when none arrived.
  void loginWithUserName(const Text& userName, const Text& password,
                         std::function<void(nlohmann::json)> done);
  // True exactly when the reply's "is_sns" is the integer 1.
  void validMobileSource(const Text& mobile, std::function<void(bool)> done);

 private:
  std::unique_ptr<YQUserApi> api_;
};
