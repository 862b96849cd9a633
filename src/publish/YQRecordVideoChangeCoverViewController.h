#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/YQPixelImage.h"
#include "platform/media/AffineTransform.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/DecodedImage.h"
#include "platform/media/PictureDecoder.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The cover picker of a video record: a strip of the video's frames at equal steps, a slider
// square dragged along it, and a large preview of the frame under the slider (at first the
// composer's cover, else the first frame); "确定" hands the previewed picture back. The strip's
// and the preview's pictures are held at the size they are drawn; only the previewed picture,
// the cover it may become, at the video's own.
class YQRecordVideoChangeCoverViewController : public platform::ViewController {
 public:
  static constexpr double kTileSide = 45;
  static constexpr double kSliderSide = 52;

  YQRecordVideoChangeCoverViewController();
  ~YQRecordVideoChangeCoverViewController() override;

  std::filesystem::path videoURL;
  platform::AffineTransform videoTransform;
  std::function<void(std::shared_ptr<YQPixelImage>)> didSelectImage;
  // The cover the composer shows (and `shown`, what it draws of it): the preview opens on it, and
  // "确定" hands it back unless another frame is chosen.
  void setCurrentCover(std::shared_ptr<YQPixelImage> cover, platform::ImagePtr shown);

  // How grabbed frames are turned, from the transform's a, b, c and d.
  static platform::ImageOrientation orientationOfTransform(const platform::AffineTransform& t);
  // A grabbed frame turned upright, at the main screen's scale.
  static std::shared_ptr<YQPixelImage> imageOfFrame(const platform::DecodedImage& frame,
                                                    platform::ImageOrientation orientation);
  // What a square view of `side` points draws of a grabbed frame: turned upright, reduced to the
  // pixels the view shows of it (covering the square, or fitted in it), never enlarged.
  static platform::ImagePtr shownFrame(const platform::DecodedImage& frame,
                                       platform::ImageOrientation orientation, double side,
                                       platform::PictureDecoder::ContentMode mode);

  double offset() const { return offset_; }
  double durations() const { return durations_; }
  const std::shared_ptr<YQPixelImage>& previewImage() const { return previewImage_; }
  // What the preview draws of it.
  const platform::ImagePtr& previewShown() const { return previewShown_; }

  void viewDidLoad() override;
  std::string className() const override { return "YQRecordVideoChangeCoverViewController"; }

 private:
  std::shared_ptr<YQRecordVideoChangeCoverViewController> self();
  void setupViews();
  void loadStrip();
  // The frame at `seconds` previewed once it is grabbed (a frame that does not come leaves the
  // preview as it was).
  void previewFrameAt(double seconds);
  void placeTile(const platform::ImagePtr& shown);
  // A picture and what the preview draws of it.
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
  platform::ImagePtr previewShown_;
  double durations_ = 0;
  double offset_ = 0;
  int placedTiles_ = 0;
  platform::ImageOrientation imageOrientation_ = platform::ImageOrientation::Up;
};
