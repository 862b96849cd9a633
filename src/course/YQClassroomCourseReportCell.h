#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A sentence the child learnt, in the course report's list.
class YQClassroomCourseReportCell : public platform::TableViewCell {
 public:
  YQClassroomCourseReportCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQClassroomCourseReportCell"; }
  std::string className() const override { return reuseIdentifier(); }

  const std::optional<std::string>& learnString() const { return learnString_; }
  // Shows the text and lays the row out at once.
  void setLearnString(std::optional<std::string> text);
  const std::shared_ptr<platform::Label>& label() const { return label_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> label_;
  std::optional<std::string> learnString_;
};
