#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The month-stage heading over a group of theory courses: a pale tag whose rounded left end
// lies outside the screen, with the stage label in it.
class YQClassroomCourseTheroySectionView : public platform::View {
 public:
  YQClassroomCourseTheroySectionView();
  std::string className() const override { return "YQClassroomCourseTheroySectionView"; }

  void setTagColor(const platform::Color& color);
  const std::optional<std::string>& dateString() const { return dateString_; }
  void setDateString(std::optional<std::string> text);

  using View::updateConstraints;
  void updateConstraints() override;

  const std::shared_ptr<platform::View>& tagView() const { return tagView_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }

 private:
  std::shared_ptr<platform::View> tagView_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::optional<std::string> dateString_;
  bool constrained_ = false;
};
