#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// One picture of a select-of-images question with its caption. Once tapped it turns green or
// red by whether the picture is a right answer.
class YQCourseTestSelectOfImagesOptionCell : public platform::CollectionViewCell {
 public:
  static std::string reuseIdentifier() { return "YQCourseTestSelectOfImagesOptionCell"; }
  // The caption's height: a line of text, or a thin margin without one.
  static double labelHeight(const std::optional<std::string>& caption);

  YQCourseTestSelectOfImagesOptionCell();

  const std::optional<std::string>& imageUrl() const { return imageUrl_; }
  void setImageUrl(std::optional<std::string> url);
  const std::optional<std::string>& optionDesc() const { return optionDesc_; }
  void setOptionDesc(std::optional<std::string> text);
  bool isRight() const { return isRight_; }
  void setIsRight(bool isRight) { isRight_ = isRight; }
  bool isUserSelected() const { return isUserSelected_; }
  void setIsUserSelected(bool selected);

  const std::shared_ptr<platform::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<platform::Label>& label() const { return label_; }

  void prepareForReuse() override;
  void updateConstraints() override;
  std::string className() const override { return "YQCourseTestSelectOfImagesOptionCell"; }

 private:
  void recolour();

  std::optional<std::string> imageUrl_;
  std::optional<std::string> optionDesc_;
  bool isRight_ = false;
  bool isUserSelected_ = false;
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Label> label_;
  bool constrained_ = false;
};
