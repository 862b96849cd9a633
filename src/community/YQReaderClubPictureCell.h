#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "community/YQReaderClubBaseCell.h"
#include "platform/ui/ImageView.h"

// The reading-circle row of a photo post: one picture large at the size its address gives,
// or up to ten in a grid of three columns; a tap on a picture reports the picture views and
// the tapped index, so that the feed opens its photo viewer there.
class YQReaderClubPictureCell : public YQReaderClubBaseCell {
 public:
  using ImageViews = std::vector<std::shared_ptr<platform::ImageView>>;
  static constexpr int kMaxPictures = 10;
  static constexpr double kGridGap = 5;
  static std::string reuseIdentifier() { return "YQReaderClubPictureCell"; }
  static const Gaps& gaps();

  YQReaderClubPictureCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  std::function<void(ImageViews views, long index)> didSelectPictureAt;
  const std::shared_ptr<platform::View>& imageContainer();
  const ImageViews& imageViews() const { return imageViews_; }
  platform::Size imageSize() const { return imageSize_; }

  void updateWithModel(const std::shared_ptr<YQContentModel>& model) override;
  void updateViewWithImages(const records::RecordList<YQContentImageModel>& images);
  platform::Size sizeForSingleImage() const;
  // The side of a grid square on this screen.
  static double gridSide();
  void removeAllImages();
  void tapGesture(long index);

  void updateConstraints() override;
  void prepareForReuse() override;
  std::string className() const override { return "YQReaderClubPictureCell"; }

 private:
  double imageAreaHeight() const;

  std::shared_ptr<platform::View> imageContainer_;
  ImageViews imageViews_;
  platform::Size imageSize_;
};
