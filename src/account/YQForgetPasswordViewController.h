#pragma once

#include <memory>

#include "account/YQAccountStepViewController.h"

class YQUserAccountViewModel;

// Password reset: the account's mobile number (with its area code), the SMS code sent to it
// and a new password. It does not sign in: it opens the sign-in screen with the number.
class YQForgetPasswordViewController : public YQAccountStepViewController {
 public:
  static constexpr const char* kPageName = "account.findPassword";
  static const Settings& forgetSettings();

  YQForgetPasswordViewController();
  ~YQForgetPasswordViewController() override;

  YQUserAccountViewModel& viewModel();
  // The help line under the first step's button: the web site and the service telephone.
  const std::shared_ptr<platform::LinkLabel>& reminderLinkLabel() const {
    return reminderLinkLabel_;
  }
  // Hands a tapped help link to the system.
  static void openSystemLink(const std::string& url);

 protected:
  std::shared_ptr<YQAccountStepViewController> makeStep() const override;
  void finalAction() override;
  void mobileDidChange() override;
  void decorateFooter(const std::shared_ptr<platform::View>& footer) override;

 private:
  std::unique_ptr<YQUserAccountViewModel> viewModel_;
  std::shared_ptr<platform::LinkLabel> reminderLinkLabel_;
};
