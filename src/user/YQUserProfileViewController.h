#pragma once

#include "platform/ui/ViewController.h"

// The profile editing screen (a stand-in that shows only its title until the real screen lands).
class YQUserProfileViewController : public platform::ViewController {
 public:
  YQUserProfileViewController() { setTitle("个人资料"); }
  std::string className() const override { return "YQUserProfileViewController"; }
};
