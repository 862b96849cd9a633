#pragma once

#include <memory>

#include "account/YQAccountStepViewController.h"

class YQUserApi;

// The signed-in user binds a mobile number: the number (with its area code), then the SMS code
// sent to it, which travels with the bind request.
class YQBindMobileViewController : public YQAccountStepViewController {
 public:
  static constexpr const char* kPageName = "account.bindMobile";
  static constexpr const char* kUserInfoChangeNotification = "com.syw.userInfoChangeNotification";
  // The first step's texts differ when the stored user already has a valid number.
  static const Settings& bindSettings();
  static const Settings& changeSettings();
  // Whether the stored user's `mobile_phone` is a valid mainland number.
  static bool hasValidStoredMobile();

  YQBindMobileViewController();
  ~YQBindMobileViewController() override;

  void validExistsMobile();
  void bindMobile();

 protected:
  std::shared_ptr<YQAccountStepViewController> makeStep() const override;
  void mobileStepAction() override;
  void finalAction() override;

 private:
  YQUserApi& api();

  std::unique_ptr<YQUserApi> api_;
  bool checkingMobile_ = false;  // the "binded" check is on its way
};
