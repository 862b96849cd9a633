#pragma once

#include <memory>
#include <optional>

#include "account/YQAccountStepViewController.h"
#include "platform/services/SocialShareClient.h"

class YQSnsBinder;

// A new account for an outside account the service does not know yet: a mobile number (with
// its area code), the SMS code sent to it, a password; the account is made, bound and signed
// in with one request.
class YQThirdAddAccountViewController : public YQAccountStepViewController {
 public:
  static constexpr const char* kPageName = "account.bindNewAccount";
  static constexpr const char* kPasswordMessage = "密码为6-20为数字或字母";
  static const Settings& addAccountSettings();

  YQThirdAddAccountViewController();
  ~YQThirdAddAccountViewController() override;

  // Handed on from step to step.
  std::optional<platform::SnsAccount> snsAccount;

  void bindNoLiRanaAccount();

 protected:
  std::shared_ptr<YQAccountStepViewController> makeStep() const override;
  void finalAction() override;

 private:
  std::unique_ptr<YQSnsBinder> binder_;
};
