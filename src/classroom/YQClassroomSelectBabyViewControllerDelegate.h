#pragma once

#include <memory>

class YQBabyModel;
class YQClassroomSelectBabyViewController;

// Told the child picked in the child-switching list (none when the list holds no child).
class YQClassroomSelectBabyViewControllerDelegate {
 public:
  virtual ~YQClassroomSelectBabyViewControllerDelegate() = default;
  virtual void classroomSelectBabyViewControllerDidSelectedBaby(
      YQClassroomSelectBabyViewController&, const std::shared_ptr<YQBabyModel>& baby) = 0;
};
