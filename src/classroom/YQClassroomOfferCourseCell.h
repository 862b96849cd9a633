#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

class YQOfferCourseModel;
namespace platform {
class ImageView;
class Label;
class ShapeLayer;
}  // namespace platform

// A card of the course carousel: the course picture, its name and progress, and, while the
// course is not open yet, a dark veil with a clock, the opening time and (when the current
// course has nothing completed) the reason it stays locked.
class YQClassroomOfferCourseCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kDefaultCourseImage = "syw.default.course";
  static constexpr const char* kLockedText = "你还未学习最新课程，将无法解锁该课程";
  static std::string reuseIdentifier() { return "YQClassroomOfferCourseCell"; }

  YQClassroomOfferCourseCell();

  void updateWithCourseModel(const std::shared_ptr<YQOfferCourseModel>& course);
  const std::optional<double>& current_course_completed_content_count() const {
    return currentCompleted_;
  }
  void setCurrent_course_completed_content_count(std::optional<double> count) {
    currentCompleted_ = count;
  }

  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<platform::ImageView>& stateView() const { return stateView_; }
  const std::shared_ptr<platform::Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<platform::View>& maskView() const { return maskView_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Label>& openLabel() const { return openLabel_; }

  void layoutSubviews() override;
  std::string className() const override { return "YQClassroomOfferCourseCell"; }

 private:
  void makeConstraints();

  std::optional<double> currentCompleted_;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::ImageView> stateView_;
  std::shared_ptr<platform::Label> stateLabel_;
  std::shared_ptr<platform::View> maskView_;
  std::shared_ptr<platform::ImageView> clockView_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Label> openLabel_;
  std::shared_ptr<platform::ShapeLayer> corners_;
};
