/*
 * Pairs an image view with a label, and remembers the duration it was given apart from the text
 * shown, so that a missing value stays distinguishable from an empty one.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// One time spent of the course report: a picture above the duration text the service sends.
class YQClassroomCourseReportDurationView : public platform::View {
 public:
  YQClassroomCourseReportDurationView();
  std::string className() const override { return "YQClassroomCourseReportDurationView"; }

  const std::optional<std::string>& duration() const { return duration_; }
  void setDuration(std::optional<std::string> duration);
  void setImage(platform::ImagePtr image);

  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::Label>& label() const { return label_; }

  using View::updateConstraints;
  // Declaring this override would hide the base overload that takes a constraint block, which is
  // why the using-declaration brings the base names back in.
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Label> label_;
  std::optional<std::string> duration_;
};
