#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// The answer bubble over a found spot: the answer in a white box with a pointer under it. Its
// size follows from the text.
class YQCourseTestSelectOfImageAnnotationView : public platform::View {
 public:
  YQCourseTestSelectOfImageAnnotationView();

  const std::optional<std::string>& annotation() const { return annotation_; }
  void setAnnotation(std::optional<std::string> annotation);

  const std::shared_ptr<platform::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::Label>& label() const { return label_; }
  const std::shared_ptr<platform::ImageView>& arrowView() const { return arrowView_; }

  // The white box around the text with the pointer under it.
  platform::Size intrinsicContentSize() const override;
  void updateConstraints() override;
  std::string className() const override { return "YQCourseTestSelectOfImageAnnotationView"; }

 private:
  std::optional<std::string> annotation_;
  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<platform::Label> label_;
  std::shared_ptr<platform::ImageView> arrowView_;
  bool constrained_ = false;
};
