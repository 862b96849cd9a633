#pragma once

#include "platform/ui/ViewController.h"

// The user's diary time line (a stand-in that shows only its title until the real screen lands).
class YQUserDiaryViewController : public platform::ViewController {
 public:
  YQUserDiaryViewController() { setTitle("日记"); }
  std::string className() const override { return "YQUserDiaryViewController"; }
};
