#include "user/YQUserViewController.h"

YQUserViewController::YQUserViewController(YQTableViewStyle style) : style_(style) {
  setTitle("我的");
}

void YQUserViewController::reloadBabyData() { ++reloadCount_; }
