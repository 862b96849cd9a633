#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQOfferCourseModel.h"

// One course of a book: its cover, its name on one line and up to three lines of introduction.
class YQBookshelfCourseCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBookshelfCourseCell"; }
  std::string className() const override { return reuseIdentifier(); }

  YQBookshelfCourseCell(platform::TableViewCellStyle style, std::string identifier);

  const std::shared_ptr<YQOfferCourseModel>& course() const { return course_; }
  // An equal course (same record) changes nothing; another one, or none, is shown at once.
  void setCourse(std::shared_ptr<YQOfferCourseModel> course);
  void prepareForReuse() override;

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }

 private:
  std::shared_ptr<YQOfferCourseModel> course_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> descLabel_;
};
