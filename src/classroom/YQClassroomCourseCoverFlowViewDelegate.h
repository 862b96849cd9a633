#pragma once

#include <memory>
#include <string>

class YQClassroomCourseCoverFlowView;
class YQOfferCourseModel;

// What the course carousel tells its owner. Every report is optional to answer.
class YQClassroomCourseCoverFlowViewDelegate {
 public:
  virtual ~YQClassroomCourseCoverFlowViewDelegate() = default;
  // A card was tapped; `source` is its group ("pre_courses", "current_courses", "next_courses").
  virtual void classroomCourseCoverFlowViewDidSelectedCourse(
      YQClassroomCourseCoverFlowView&, const std::shared_ptr<YQOfferCourseModel>& /*course*/,
      const std::string& /*source*/) {}
  // A flick came to rest with a card of this section in the middle.
  virtual void classroomCourseCoverFlowViewCurrentVisibleSection(YQClassroomCourseCoverFlowView&,
                                                                 int /*section*/,
                                                                 const std::string& /*source*/) {}
  // The person let go while pulling past the left end.
  virtual void classroomCourseCoverFlowViewScrollToLeftSide(YQClassroomCourseCoverFlowView&,
                                                            bool /*left*/) {}
};
