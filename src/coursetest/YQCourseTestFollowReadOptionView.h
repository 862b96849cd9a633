/*
 * Declares a card view that owns its five subviews and hands them out by shared pointer, so that
 * the screen can set the picture, the text and the speaker's state on them directly.
 */
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {
// The header holds these only through shared pointers, so declarations are enough here.
class ImageView;
class Label;
}  // namespace platform

// The follow-read sentence card: the picture with a speaker badge in its corner, and the
// sentence under it.
class YQCourseTestFollowReadOptionView : public platform::View {
 public:
  YQCourseTestFollowReadOptionView();

  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::View>& speakerBgView() const { return speakerBgView_; }
  const std::shared_ptr<platform::ImageView>& speakerView() const { return speakerView_; }
  const std::shared_ptr<platform::View>& sentenceView() const { return sentenceView_; }
  const std::shared_ptr<platform::Label>& sentenceLabel() const { return sentenceLabel_; }

  void updateConstraints() override;
  std::string className() const override { return "YQCourseTestFollowReadOptionView"; }

 private:
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::View> speakerBgView_;
  std::shared_ptr<platform::ImageView> speakerView_;
  std::shared_ptr<platform::View> sentenceView_;
  std::shared_ptr<platform::Label> sentenceLabel_;
  // Set by the first updateConstraints call and not cleared again, which keeps the layout rules
  // from being added twice.
  bool constrained_ = false;
};
