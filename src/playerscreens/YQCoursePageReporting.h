#pragma once

// What the player screens ask of the course page that opened them when no step follows their
// last item. The screens test their delegate for this interface instead of naming the page, so
// the course page depends on the screens and never the reverse.
class YQCoursePageReporting {
 public:
  virtual ~YQCoursePageReporting();
  // Whether the course report is due for the current child and course.
  virtual bool judgeShouldDisPlayCourseReport() = 0;
  // Presents the course report and marks it as shown.
  virtual void disPlayCourseReport() = 0;
};
