#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "publish/YQWriteRecordTextEntryCell.h"

namespace platform {
class Button;
class ImageView;
class Label;
}  // namespace platform

// The content row of a photo record: the text entry and, below it, a grid of up to nine photo
// tiles (four to a line) followed by the add tile while there is room.
class YQWriteRecordTextAndPhotoCell : public YQWriteRecordTextEntryCell {
 public:
  static constexpr int kMaxPhotos = 9;

  YQWriteRecordTextAndPhotoCell();
  static std::string reuseIdentifier() { return "YQWriteRecordTextAndPhotoCell"; }
  // The side of a tile at the main screen's width.
  static double tileSide();

  const std::vector<platform::PhotoAsset>& assets() const { return assets_; }
  // Rebuilds the grid only when the list differs.
  void setAssets(const std::vector<platform::PhotoAsset>& assets);
  std::function<void()> addPhotoAction;
  std::function<void(long index)> didSelectPhotoAtIndex;

  const std::shared_ptr<platform::Button>& addButton() const { return addButton_; }
  const std::shared_ptr<platform::Label>& addLabel() const { return addLabel_; }
  const std::vector<std::shared_ptr<platform::ImageView>>& imageViews() const {
    return imageViews_;
  }

  void updateConstraints() override;
  std::string className() const override { return reuseIdentifier(); }

 private:
  void setupImageViews();
  void tapped(int tag);

  std::vector<platform::PhotoAsset> assets_;
  std::shared_ptr<platform::Button> addButton_;
  std::shared_ptr<platform::Label> addLabel_;
  std::vector<std::shared_ptr<platform::ImageView>> imageViews_;
};
