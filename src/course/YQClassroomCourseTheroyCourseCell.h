#pragma once

#include <memory>
#include <string>

#include "coursemapviews/YQClassroomCourseMapConfig.h"
#include "foundation/YQTool.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQChannelTheoryCourseModel.h"

// A row of a channel's theory courses: the numbered badge, the title, the description with
// its picture, and the line that joins the badges of the rows into one.
class YQClassroomCourseTheroyCourseCell : public platform::TableViewCell {
 public:
  YQClassroomCourseTheroyCourseCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQClassroomCourseTheroyCourseCell"; }
  std::string className() const override { return reuseIdentifier(); }

  const std::shared_ptr<YQChannelTheoryCourseModel>& course() const { return course_; }
  // An equal course (same id and name) changes nothing.
  void setCourse(const std::shared_ptr<YQChannelTheoryCourseModel>& course);
  void prepareForReuse() override;

  const std::shared_ptr<YQClassroomCourseMapConfig>& config();
  YQTool::Size imageSize() const { return imageSize_; }
  // The picture's size on this screen: the longer side 261 (208 below 375 points), the other
  // in proportion; the zero size when the address tells none.
  static YQTool::Size pictureSize(const std::optional<std::string>& address);
  // The description's height at the row's width (practically 0 when empty).
  static double descriptionHeight(const std::optional<std::string>& text);

  const std::shared_ptr<platform::ImageView>& numView() const { return numView_; }
  const std::shared_ptr<platform::Label>& numLabel() const { return numLabel_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::View>& descView() const { return descView_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<platform::ImageView>& descImageView() const { return descImageView_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  using TableViewCell::updateConstraints;
  void updateConstraints() override;

 private:
  void refresh();

  std::shared_ptr<YQChannelTheoryCourseModel> course_;
  std::shared_ptr<YQClassroomCourseMapConfig> config_;
  YQTool::Size imageSize_;
  double descHeight_ = 0;
  std::shared_ptr<platform::ImageView> numView_;
  std::shared_ptr<platform::Label> numLabel_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::View> descView_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::ImageView> descImageView_;
  std::shared_ptr<platform::View> lineView_;
};
