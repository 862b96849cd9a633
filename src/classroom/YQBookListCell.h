#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// A row of the book list: the book's cover 140 wide over a shadow-like back plate, a lock over
// it for locked books, and the book's position number under it.
class YQBookListCell : public platform::CollectionViewCell {
 public:
  static constexpr double kCoverWidth = 140;
  // Around the cover: 18 above the back plate, 5 to the number, 22 of number, 10 below.
  static constexpr double kRowExtra = 55;
  static std::string reuseIdentifier() { return "YQBookListCell"; }
  // The cover's height for its address: from its "w" and "h" when both are above 0, else
  // as high as it is wide.
  static double imageHeightForURL(const std::optional<std::string>& url);
  static double rowHeight(const std::optional<std::string>& url) {
    return imageHeightForURL(url) + kRowExtra;
  }

  YQBookListCell();

  void updateWithCoverUrl(const std::optional<std::string>& url, int sequence, bool locked);
  double imageHeightFormURL() const { return imageHeightForURL(coverUrl_); }
  const std::optional<std::string>& coverUrl() const { return coverUrl_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverFrontView() const { return coverFrontView_; }
  const std::shared_ptr<platform::Label>& sequenceLabel() const { return sequenceLabel_; }

  void updateConstraints() override;
  std::string className() const override { return "YQBookListCell"; }

 private:
  std::optional<std::string> coverUrl_;
  std::shared_ptr<platform::View> coverBackView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverFrontView_;
  std::shared_ptr<platform::ImageView> lockedView_;
  std::shared_ptr<platform::Label> sequenceLabel_;
};
