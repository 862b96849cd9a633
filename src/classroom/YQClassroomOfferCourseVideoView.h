#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

class YQCourseContentModel;
class YQClassroomOfferCourseLockView;
namespace platform {
class Button;
class ImageView;
class Label;
class ShapeLayer;
}  // namespace platform

// The page of a video content: the summary, a framed and darkened cover with a play button,
// the caption "看短片" and the read mark. It plays nothing itself: its play button hands the
// cover's rectangle in window coordinates to the host's block.
class YQClassroomOfferCourseVideoView : public platform::View {
 public:
  using PlayAction = std::function<void(const platform::Rect& beginFrame)>;

  YQClassroomOfferCourseVideoView();

  void updateWithContentModel(const std::shared_ptr<YQCourseContentModel>& content);
  void updateReadedState(bool read);
  void setPlayAction(PlayAction action) { playAction_ = std::move(action); }
  // The play button's action.
  void playAction();

  const std::shared_ptr<YQCourseContentModel>& contentModel() const { return contentModel_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<platform::ImageView>& videoBgView() const { return videoBgView_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<platform::Label>& typeLabel() const { return typeLabel_; }
  const std::shared_ptr<platform::ImageView>& stateView() const { return stateView_; }
  const std::shared_ptr<YQClassroomOfferCourseLockView>& lockView() const { return lockView_; }
  const std::shared_ptr<platform::ShapeLayer>& shapeLayer() const { return shapeLayer_; }

  void layoutSubviews() override;
  // The constraints are made in the first constraint pass (once the page is owned).
  void updateConstraints() override;
  std::string className() const override { return "YQClassroomOfferCourseVideoView"; }

 private:
  void makeConstraints();
  bool constraintsMade_ = false;

  std::shared_ptr<YQCourseContentModel> contentModel_;
  PlayAction playAction_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::ImageView> videoBgView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Button> playButton_;
  std::shared_ptr<platform::Label> typeLabel_;
  std::shared_ptr<platform::ImageView> stateView_;
  std::shared_ptr<YQClassroomOfferCourseLockView> lockView_;
  std::shared_ptr<platform::ShapeLayer> shapeLayer_;
};
