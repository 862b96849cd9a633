/*
 * Lets the user choose a still from a video as its cover. Loading the view fixes the turn for
 * grabbed frames, builds and lays out the views, then asks one image generator for the strip's
 * tiles. Dragging the slider turns its offset into a time and asks the same generator for that
 * frame. Frames are turned and reduced in the generator's callbacks, and only finished pictures
 * are passed to the main queue, through weak pointers, so a late frame does not keep the screen
 * alive. The previewed picture and its drawn version are replaced together, and the confirm button
 * hands back the former.
 */
#include "publish/YQRecordVideoChangeCoverViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MovieAsset.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::Color;
using platform::ImageOrientation;
using platform::MainQueue;
using platform::MediaTime;

namespace {
// Ticks per second of the requested times: at 600 a time is held to 1/600 s, so 2.5 s becomes 1500
// ticks.
constexpr std::int32_t kTimeScale = 600;
}  // namespace

YQRecordVideoChangeCoverViewController::YQRecordVideoChangeCoverViewController() = default;

// Outstanding frame requests are dropped with the screen. The generator exists only once
// loadStrip() has run, hence the check.
YQRecordVideoChangeCoverViewController::~YQRecordVideoChangeCoverViewController() {
  if (imageGenerator_) imageGenerator_->cancelAllImageGeneration();
}

// Needs a shared_ptr that already owns the screen, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<YQRecordVideoChangeCoverViewController>
YQRecordVideoChangeCoverViewController::self() {
  return std::static_pointer_cast<YQRecordVideoChangeCoverViewController>(shared_from_this());
}

// The comparison is exact and looks at the rotation part only, leaving out the translation. A
// transform that matches none of the three turns, such as the identity, a mirrored one or an odd
// angle, counts as Up.
ImageOrientation YQRecordVideoChangeCoverViewController::orientationOfTransform(
    const platform::AffineTransform& t) {
  if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0) return ImageOrientation::Right;
  if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0) return ImageOrientation::Left;
  if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1) return ImageOrientation::Down;
  return ImageOrientation::Up;
}

namespace {

// `frame` (BGRA) turned as `orientation` says, its pixels BGRA, or RGBA with `rgba`.
platform::DecodedImage turned(const platform::DecodedImage& frame, ImageOrientation orientation,
                              bool rgba) {
  // The pixels are read as tightly packed rows of w * 4 bytes, with no padding at the end of a
  // row.
  const int w = frame.width;
  const int h = frame.height;
  const bool quarter =
      orientation == ImageOrientation::Left || orientation == ImageOrientation::Right;
  // A quarter turn swaps the sides: a 4x2 frame gives a 2x4 picture.
  platform::DecodedImage out{quarter ? h : w, quarter ? w : h, {}};
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int dx = x;
      int dy = y;
      switch (orientation) {
        case ImageOrientation::Up:
          break;
        case ImageOrientation::Down:
          dx = w - 1 - x;
          dy = h - 1 - y;
          break;
        case ImageOrientation::Right:  // turned a quarter clockwise to stand upright
          // With w = 4 and h = 2, the top left pixel (0, 0) lands at (1, 0), the top right, and
          // (3, 1) lands at (0, 3), the bottom left.
          dx = h - 1 - y;
          dy = x;
          break;
        case ImageOrientation::Left:
          // The opposite quarter turn: with w = 4, pixel (0, 0) lands at (0, 3), the bottom left.
          dx = y;
          dy = w - 1 - x;
          break;
      }
      // The cast comes first so that the index is computed in size_t and not in int. The target
      // row is stepped by out.width, which differs from w after a quarter turn.
      const std::uint8_t* from = &frame.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      std::uint8_t* to = &out.pixels[(static_cast<std::size_t>(dy) * out.width + dx) * 4];
      // Swapping bytes 0 and 2 is all that separates BGRA from RGBA; green and alpha keep their
      // places.
      to[0] = from[rgba ? 2 : 0];
      to[1] = from[1];
      to[2] = from[rgba ? 0 : 2];
      to[3] = from[3];
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<YQPixelImage> YQRecordVideoChangeCoverViewController::imageOfFrame(
    const platform::DecodedImage& frame, ImageOrientation orientation) {
  if (frame.width <= 0 || frame.height <= 0) return nullptr;
  // The cover is made as RGBA at the frame's full size, while shownFrame() keeps BGRA for the
  // picture that is drawn.
  auto upright = turned(frame, orientation, true);
  return std::make_shared<YQPixelImage>(
      upright.width, upright.height, platform::Display::main().scale(), std::move(upright.pixels));
}

platform::ImagePtr YQRecordVideoChangeCoverViewController::shownFrame(
    const platform::DecodedImage& frame, ImageOrientation orientation, double side,
    platform::PictureDecoder::ContentMode mode) {
  if (frame.width <= 0 || frame.height <= 0) return nullptr;
  const double scale = platform::Display::main().scale();
  // A square is the same turned: the frame is reduced first, then turned.
  const double pixels = std::ceil(side * scale);
  // These are the factors that would bring each side to the square. For a 45 point tile at scale 3
  // the square is 135 pixels, so a 3840x2160 frame gives about 0.035 and 0.0625.
  const double sx = pixels / frame.width, sy = pixels / frame.height;
  const bool fill = mode == platform::PictureDecoder::ContentMode::AspectFill;
  const platform::DecodedImage* source = &frame;
  platform::DecodedImage reduced;
  // Filling needs the larger factor and fitting the smaller. A 100x50 frame fitted in 135 pixels
  // has a factor of 1.35, so it skips the reduction and is used as it is.
  if ((fill ? std::max(sx, sy) : std::min(sx, sy)) < 1) {
    reduced = platform::PictureDecoder::scaled(frame, static_cast<int>(pixels),
                                               static_cast<int>(pixels), mode);
    // If the reduction yields nothing, the whole frame is turned instead, so a picture still comes
    // out.
    if (reduced.width > 0) source = &reduced;
  }
  return platform::Image::fromPixels(turned(*source, orientation, false), scale);
}

// This only stores the pair. The views are filled from it in viewDidLoad(), so it has to be called
// before the view loads for the cover to be seen.
void YQRecordVideoChangeCoverViewController::setCurrentCover(std::shared_ptr<YQPixelImage> cover,
                                                             platform::ImagePtr shown) {
  previewImage_ = std::move(cover);
  previewShown_ = std::move(shown);
}

void YQRecordVideoChangeCoverViewController::viewDidLoad() {
  // Set before any frame is requested, because loadStrip() and previewFrameAt() copy it into their
  // callbacks.
  imageOrientation_ = orientationOfTransform(videoTransform);
  setupViews();
  // loadStrip() reads the strip's width from its frame, which the constraints have set only after
  // a layout pass.
  view()->layoutIfNeeded();
  if (previewImage_) {
    showPreview(previewImage_, previewShown_ ? previewShown_ : previewImage_->shownImage());
  }
  loadStrip();
  offset_ = 0;
}

void YQRecordVideoChangeCoverViewController::setupViews() {
  // The button and the gesture are owned by views this screen owns, so a strong pointer in their
  // callbacks would form a cycle and keep the screen alive.
  std::weak_ptr<YQRecordVideoChangeCoverViewController> weak = self();
  auto root = view();
  root->setBackgroundColor(Color::white());
  setTitle("更换封面");
  navigationItem()->setRightBarButtonItem(platform::BarButtonItem::withTitle(
      "确定", platform::BarButtonItemStyle::Done, [weak](platform::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->doneAction();
      }));

  previewVideoCoverImageView_ = std::make_shared<platform::ImageView>();
  previewVideoCoverImageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
  tipLabel_ = std::make_shared<platform::Label>();
  tipLabel_->setText("滑动图片选择1张图片");
  tipLabel_->setFont(platform::Font::system(14));
  tipLabel_->setTextColor(Color::rgb(128, 128, 128));
  backgroundImageView_ = std::make_shared<platform::ImageView>();
  sliderImageView_ = std::make_shared<platform::ImageView>();
  sliderImageView_->setName("slider");
  sliderImageView_->layer().setBorderWidth(1);
  sliderImageView_->layer().setBorderColor(Color::rgb(242, 130, 162));
  sliderImageView_->setUserInteractionEnabled(true);
  sliderImageView_->addGestureRecognizer(
      std::make_shared<platform::PanGestureRecognizer>([weak](platform::GestureRecognizer& g) {
        auto screen = weak.lock();
        auto* pan = dynamic_cast<platform::PanGestureRecognizer*>(&g);
        if (screen && pan) screen->slide(*pan);
      }));
  root->addSubview(previewVideoCoverImageView_);
  root->addSubview(tipLabel_);
  root->addSubview(backgroundImageView_);
  root->addSubview(sliderImageView_);

  auto top = topLayoutGuide();
  const double width = platform::Display::main().size().width;
  previewVideoCoverImageView_->makeConstraints([top, width](platform::ConstraintMaker& make) {
    make.left().equalTo(0);
    make.right().equalTo(0);
    // As high as the screen is wide, the preview is a square, matching the side that
    // previewFrameAt() passes to shownFrame().
    make.height().equalTo(width);
    make.top().equalTo(top->topAnchor()).offset(54);
  });
  auto preview = previewVideoCoverImageView_;
  tipLabel_->makeConstraints([preview](platform::ConstraintMaker& make) {
    make.top().equalTo(preview->bottomAnchor()).offset(18);
    make.centerX().equalTo(0);
  });
  auto tip = tipLabel_;
  backgroundImageView_->makeConstraints([tip](platform::ConstraintMaker& make) {
    make.top().equalTo(tip->bottomAnchor()).offset(15);
    make.left().equalTo(12);
    make.right().equalTo(-12);
    make.height().equalTo(kTileSide);
  });
  auto strip = backgroundImageView_;
  // Filled by reference inside the block below, then kept in sliderLeft_. It is the one constraint
  // slide() changes to move the slider.
  std::shared_ptr<platform::ConstraintDescription> left;
  sliderImageView_->makeConstraints([strip, &left](platform::ConstraintMaker& make) {
    make.width().equalTo(kSliderSide);
    make.height().equalTo(kSliderSide);
    make.centerY().equalTo(strip);
    left = make.left().equalTo(strip->leftAnchor()).handle();
  });
  sliderLeft_ = left;
}

void YQRecordVideoChangeCoverViewController::loadStrip() {
  auto asset = platform::MovieAsset::assetWithURL(videoURL);
  imageGenerator_ = std::make_shared<platform::AssetImageGenerator>(asset);
  durations_ = asset->durationSeconds();
  const double stripWidth = backgroundImageView_->frame().size.width;
  // Only whole tiles are counted: on a 375 point wide screen the strip is 375 - 24 = 351 points,
  // and 351 / 45 gives 7.
  const int count = static_cast<int>(stripWidth / kTileSide);
  // A strip narrower than one tile requests nothing, not even the first frame. This also keeps the
  // division by count below from meeting zero.
  if (count < 1) return;
  // Without the composer's cover the preview opens on the first frame.
  if (!previewImage_) previewFrameAt(0);
  std::vector<MediaTime> times;
  for (int i = 0; i < count; ++i) {
    // Each time is the start of an equal share of the video: 70 s over 7 tiles gives 0, 10, 20 and
    // so on up to 60.
    times.push_back(MediaTime::seconds(i * durations_ / count, kTimeScale));
  }
  std::weak_ptr<YQRecordVideoChangeCoverViewController> weak = self();
  // Copied so that the callback need not touch the screen's fields outside the main queue.
  const auto orientation = imageOrientation_;
  imageGenerator_->generateImagesAsynchronouslyForTimes(
      times, [weak, orientation](MediaTime, const std::optional<platform::DecodedImage>& frame,
                                 MediaTime, platform::AssetImageGenerator::Result result,
                                 const std::optional<platform::Error>&) {
        // A frame that fails is skipped without placing a tile, so the next one that arrives takes
        // its position.
        if (result != platform::AssetImageGenerator::Result::Succeeded || !frame) return;
        // A tile is drawn small: a frame of a 4K video held whole was 33 MB a tile.
        auto shown = shownFrame(*frame, orientation, kTileSide,
                                platform::PictureDecoder::ContentMode::AspectFill);
        if (!shown) return;
        // placeTile() adds views and counts tiles, so it runs on the main queue.
        MainQueue::shared().async([weak, shown] {
          if (auto screen = weak.lock()) screen->placeTile(shown);
        });
      });
}

void YQRecordVideoChangeCoverViewController::previewFrameAt(double seconds) {
  // The generator is created in loadStrip(); before that there is nothing to ask.
  if (!imageGenerator_) return;
  std::weak_ptr<YQRecordVideoChangeCoverViewController> weak = self();
  const auto orientation = imageOrientation_;
  // What the views draw is made off the main queue too.
  imageGenerator_->generateImagesAsynchronouslyForTimes(
      {MediaTime::seconds(seconds, kTimeScale)},
      [weak, orientation](MediaTime, const std::optional<platform::DecodedImage>& frame, MediaTime,
                          platform::AssetImageGenerator::Result result,
                          const std::optional<platform::Error>&) {
        if (result != platform::AssetImageGenerator::Result::Succeeded || !frame) return;
        // Two pictures come from the same frame: the full size one that may become the cover, and
        // the reduced one that the preview and the slider draw.
        auto image = imageOfFrame(*frame, orientation);
        if (!image) return;
        auto shown = shownFrame(*frame, orientation, platform::Display::main().size().width,
                                platform::PictureDecoder::ContentMode::AspectFit);
        MainQueue::shared().async([weak, image, shown] {
          if (auto screen = weak.lock()) screen->showPreview(image, shown);
        });
      });
}

void YQRecordVideoChangeCoverViewController::placeTile(const platform::ImagePtr& shown) {
  auto tile = std::make_shared<platform::ImageView>();
  tile->setImage(shown);
  const double stripHeight = backgroundImageView_->frame().size.height;
  // The position follows the order of arrival, not the requested time: with two tiles already
  // placed, the next starts at x = 90. Its bottom edge is aligned with the strip's.
  tile->setFrame({{placedTiles_ * kTileSide, stripHeight - kTileSide}, {kTileSide, kTileSide}});
  backgroundImageView_->addSubview(tile);
  ++placedTiles_;
}

void YQRecordVideoChangeCoverViewController::showPreview(const std::shared_ptr<YQPixelImage>& image,
                                                         const platform::ImagePtr& shown) {
  // Both fields change together, so the picture that doneAction() hands back matches the one on
  // view.
  previewImage_ = image;
  previewShown_ = shown;
  previewVideoCoverImageView_->setImage(shown);
  sliderImageView_->setImage(shown);
}

void YQRecordVideoChangeCoverViewController::slide(platform::PanGestureRecognizer& recognizer) {
  const auto state = recognizer.state();
  if (state != platform::GestureState::Began && state != platform::GestureState::Changed) return;
  const double stripWidth = backgroundImageView_->frame().size.width;
  // The translation is set back to zero at the end of each call, so dx is only the movement since
  // the last one and can be added to the offset.
  const double dx = recognizer.translationInView(view().get()).x;
  offset_ += dx;
  // A step that would take the slider past either end is undone whole, not cut to fit. On a 351
  // point strip the offset may reach 299, so from 295 a step of 10 leaves it at 295.
  if (offset_ < 0 || offset_ + kSliderSide > stripWidth) offset_ -= dx;
  sliderLeft_->setOffset(offset_);
  view()->layoutIfNeeded();
  // The slider's left edge picks the time: in a 60 s video, offset 117 of 351 points asks for the
  // frame at 20 s. The check avoids dividing by zero.
  if (stripWidth > 0) previewFrameAt(durations_ * offset_ / stripWidth);
  recognizer.setTranslation({0, 0}, view().get());
}

void YQRecordVideoChangeCoverViewController::doneAction() {
  // The picture is null if no cover was set and no frame has arrived yet, so the receiver has to
  // accept that. It is called before the screen is popped.
  if (didSelectImage) didSelectImage(previewImage_);
  if (auto nav = navigationController()) nav->popViewController(true);
}
