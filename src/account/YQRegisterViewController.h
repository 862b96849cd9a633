#pragma once

#include <memory>

#include "account/YQAccountStepViewController.h"

class YQRegisterViewModel;

// Registration: a mobile number (with its area code), the SMS code sent to it, a password;
// the new account is signed in at once. A number whose account was made through an outside
// account is offered activation instead.
class YQRegisterViewController : public YQAccountStepViewController {
 public:
  static constexpr const char* kPageName = "account.register";
  static const Settings& registerSettings();

  YQRegisterViewController();
  ~YQRegisterViewController() override;

  YQRegisterViewModel& viewModel();

 protected:
  std::shared_ptr<YQAccountStepViewController> makeStep() const override;
  void mobileStepAction() override;
  void finalAction() override;
  void mobileDidChange() override;

 private:
  std::unique_ptr<YQRegisterViewModel> viewModel_;
};
