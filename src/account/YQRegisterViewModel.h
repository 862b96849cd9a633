#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class YQUserApi;

// The existence check of a mobile number and the account creation of the registration.
class YQRegisterViewModel {
 public:
  using Text = std::optional<std::string>;

  YQRegisterViewModel();
  ~YQRegisterViewModel();

  // True only when the service says an account with this number exists.
  void validExistAccount(const Text& mobile, const Text& areaCode, std::function<void(bool)> done);
  // Checks the fields (a refusal shows its message and calls nothing back), creates the account
  // and, when the reply holds both a user id and a token, runs the registration's sign-in steps;
  // `done` gets the new user id, or nothing after a refusal. `done` requests the root swap.
  void registerMobile(const Text& mobile, const Text& areaCode, const Text& password,
                      const Text& captcha, std::function<void(Text userId)> done);

  const Text& userId() const { return userId_; }

 private:
  std::unique_ptr<YQUserApi> api_;
  Text userId_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
