#pragma once

#include "platform/ui/ViewController.h"

// The follows and fans screen (a stand-in that shows only its title until the real screen lands).
class YQUserFollowMainViewController : public platform::ViewController {
 public:
  YQUserFollowMainViewController() { setTitle("关注"); }
  std::string className() const override { return "YQUserFollowMainViewController"; }
};
