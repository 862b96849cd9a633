#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class YQUserApi;

// The password reset with an SMS code, for the reset and the activation screens.
class YQUserAccountViewModel {
 public:
  using Text = std::optional<std::string>;

  YQUserAccountViewModel();
  ~YQUserAccountViewModel();

  // Refuses a password of other than 6 to 20 characters and an empty code with a message
  // (nothing is called back); otherwise shows the outcome and calls back once.
  void resetPasswrod(const Text& password, const Text& mobile, const Text& areaCode,
                     const Text& captcha, std::function<void(bool)> done);

 private:
  std::unique_ptr<YQUserApi> api_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
