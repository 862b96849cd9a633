#pragma once

#include "user/YQUserTimelineViewController.h"

// The signed-in user's diary: the time line of every record, with the child filter bar'sn//
// "全部日记"; scrolling waits while a page loads.
class YQUserDiaryViewController : public YQUserTimelineViewController {
 public:
  YQUserDiaryViewController();
};
