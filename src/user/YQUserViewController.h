#pragma once

#include "platform/ui/ViewController.h"

enum class YQTableViewStyle { Plain, Grouped };

// The user centre, root of the "我的" tab (a stand-in until the user centre lands; it becomes a
// table screen then).
class YQUserViewController : public platform::ViewController {
 public:
  explicit YQUserViewController(YQTableViewStyle style);
  YQTableViewStyle style() const { return style_; }
  // Reads the stored children into the child bar.
  void reloadBabyData();
  int reloadCount() const { return reloadCount_; }

 private:
  YQTableViewStyle style_;
  int reloadCount_ = 0;
};
