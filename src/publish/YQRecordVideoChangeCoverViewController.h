#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/YQPixelImage.h"
#include "platform/media/AffineTransform.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/DecodedImage.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The cover picker of a video record: a strip of the video's frames at equal steps, a slider
// square dragged along it, and a large preview of the frame under the slider; "确定" hands the
// previewed frame back.
class YQRecordVideoChangeCoverViewController : public platform::ViewController {
 public:
  static constexpr double kTileSide = 45;
  static constexpr double kSliderSide = 52;

  YQRecordVideoChangeCoverViewController();
  ~YQRecordVideoChangeCoverViewController() override;

  std::filesystem::path videoURL;
  platform::AffineTransform videoTransform;
  std::function<void(std::shared_ptr<YQPixelImage>)> didSelectImage;

  // How grabbed frames are turned, from the transform's a, b, c and d.
  static platform::ImageOrientation orientationOfTransform(const platform::AffineTransform& t);
  // A grabbed frame turned upright, at the main screen's scale.
  static std::shared_ptr<YQPixelImage> imageOfFrame(const platform::DecodedImage& frame,
                                                    platform::ImageOrientation orientation);

  double offset() const { return offset_; }
  double durations() const { return durations_; }
  const std::shared_ptr<YQPixelImage>& previewImage() const { return previewImage_; }

  void viewDidLoad() override;
  std::string className() const override { return "YQRecordVideoChangeCoverViewController"; }

 private:
  std::shared_ptr<YQRecordVideoChangeCoverViewController> self();
  void setupViews();
  void loadStrip();
  // A frame and what its views draw of it (its pixels).
  void placeTile(const std::shared_ptr<YQPixelImage>& image, const platform::ImagePtr& shown);
  void showPreview(const std::shared_ptr<YQPixelImage>& image, const platform::ImagePtr& shown);
  void slide(platform::PanGestureRecognizer& recognizer);
  void doneAction();

  std::shared_ptr<platform::ImageView> previewVideoCoverImageView_;
  std::shared_ptr<platform::Label> tipLabel_;
  std::shared_ptr<platform::ImageView> backgroundImageView_;
  std::shared_ptr<platform::ImageView> sliderImageView_;
  std::shared_ptr<platform::ConstraintDescription> sliderLeft_;
  std::shared_ptr<platform::AssetImageGenerator> imageGenerator_;
  std::shared_ptr<YQPixelImage> previewImage_;
  double durations_ = 0;
  double offset_ = 0;
  int placedTiles_ = 0;
  platform::ImageOrientation imageOrientation_ = platform::ImageOrientation::Up;
};
