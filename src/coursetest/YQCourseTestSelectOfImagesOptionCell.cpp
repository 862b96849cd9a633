/*
 * Shows a picture above a caption and colours the cell by two flags, whether it was tapped and
 * whether it is right. The caption decides the label's height, and the picture takes the space
 * that remains. Only the selection setter repaints, so isRight has to be set before it.
 */
#include "coursetest/YQCourseTestSelectOfImagesOptionCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {
constexpr double kInset = 7;

platform::Color untappedColour() { return platform::Color::rgb(0xF0, 0xF0, 0xF0); }
platform::Color rightColour() { return platform::Color::rgb(0x4A, 0xC5, 0x55); }
platform::Color wrongColour() { return platform::Color::rgb(0xE7, 0x4E, 0x55); }
}  // namespace

double YQCourseTestSelectOfImagesOptionCell::labelHeight(
    const std::optional<std::string>& caption) {
  // A missing and an empty caption both give 7, the same margin the picture has on its other
  // sides.
  return caption && !caption->empty() ? 36 : kInset;
}

YQCourseTestSelectOfImagesOptionCell::YQCourseTestSelectOfImagesOptionCell()
    : imageView_(std::make_shared<platform::ImageView>()),
      label_(std::make_shared<platform::Label>()) {
  layer().setCornerRadius(2);
  setClipsToBounds(true);
  label_->setFont(platform::Font::system(15));
  label_->setTextAlignment(platform::TextAlignment::Center);
  contentView()->addSubview(imageView_);
  contentView()->addSubview(label_);
  recolour();
}

void YQCourseTestSelectOfImagesOptionCell::setImageUrl(std::optional<std::string> url) {
  imageUrl_ = std::move(url);
  platform::ImageLoader::shared().setImage(imageView_, imageUrl_);
}

void YQCourseTestSelectOfImagesOptionCell::setOptionDesc(std::optional<std::string> text) {
  optionDesc_ = std::move(text);
  label_->setText(optionDesc_.value_or(std::string()));
  setNeedsUpdateConstraints();
  // Applies the new caption's height right away instead of waiting for the next update pass.
  updateConstraints();
}

void YQCourseTestSelectOfImagesOptionCell::setIsUserSelected(bool selected) {
  isUserSelected_ = selected;
  recolour();
}

void YQCourseTestSelectOfImagesOptionCell::recolour() {
  const auto background =
      !isUserSelected_ ? untappedColour() : (isRight_ ? rightColour() : wrongColour());
  setBackgroundColor(background);
  label_->setBackgroundColor(background);
  label_->setTextColor(isUserSelected_ ? platform::Color::white() : yq_titleColor());
}

void YQCourseTestSelectOfImagesOptionCell::prepareForReuse() {
  platform::CollectionViewCell::prepareForReuse();
  // Goes first because setIsRight does not repaint; the setIsUserSelected call after it recolours
  // with both flags cleared. Picture and caption stay until their setters replace them.
  setIsRight(false);
  setIsUserSelected(false);
}

void YQCourseTestSelectOfImagesOptionCell::updateConstraints() {
  auto content = contentView();
  const double height = labelHeight(optionDesc_);
  // The full set of constraints is made on the first call. Later calls change only the label's
  // height, for example from 36 to 7 when a reused cell loses its caption.
  if (!constrained_) {
    constrained_ = true;
    imageView_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().left().equalTo(content).offset(kInset);
      make.right().equalTo(content).offset(-kInset);
    });
    label_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.left().right().bottom().equalTo(content);
      make.top().equalTo(imageView_->bottomAnchor());
      make.height().equalTo(height);
    });
    return;
  }
  label_->updateConstraints(
      [&](platform::ConstraintMaker& make) { make.height().equalTo(height); });
}
