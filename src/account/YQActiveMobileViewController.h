#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/YQAccountStepViewController.h"

class YQUserAccountViewModel;

// Activation of an account that was made through an outside account and has no password: the
// SMS code sent to the account's number (asked each time the code step is shown), then a
// password; the account is signed in at once.
class YQActiveMobileViewController : public YQAccountStepViewController {
 public:
  static constexpr const char* kPageName = "account.register";
  static const Settings& activeSettings();

  // The alert "激活帐号，获取学习资源" with its one action "激活", which opens activation for
  // the number. Nothing when the screen already presents something (an earlier alert).
  static void offerActivation(platform::ViewController& from,
                              const std::optional<std::string>& mobile);

  YQActiveMobileViewController();
  ~YQActiveMobileViewController() override;

  YQUserAccountViewModel& viewModel();

 protected:
  std::shared_ptr<YQAccountStepViewController> makeStep() const override;
  void finalAction() override;

 private:
  void signIn();

  std::unique_ptr<YQUserAccountViewModel> viewModel_;
};
