#pragma once

class YQCourseTestViewController;

// Told when the child closes the completion card after the last practice.
class YQCourseTestViewControllerDelegate {
 public:
  virtual ~YQCourseTestViewControllerDelegate() = default;
  virtual void courseTestViewControllerDidEndTest(YQCourseTestViewController& controller) = 0;
};
