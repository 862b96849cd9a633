/*
 * Produces RGBA pixel images on the CPU in three ways: a uniform fill, a painted view hierarchy
 * and a nearest-sample copy of an image. The view picture goes through Canvas, which paint fills
 * recursively, parent before children, passing clip and opacity down by value. Sizes run through
 * pixelsFor first, and a zero on either side ends the call with nullptr before a buffer is
 * allocated. The fill works at the main screen's scale, while the other two give images of scale
 * 1.
 */
#include "widgets/YQImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"

using platform::Color;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

constexpr int kChannels = 4;

// A transparent RGBA canvas that colours are laid over.
class Canvas {
 public:
  // The vector zero-initialises its bytes, so the canvas starts fully transparent. Both sides are
  // widened to size_t before multiplying, which keeps the byte count from overflowing int.
  Canvas(int width, int height)
      : width_(width),
        height_(height),
        pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kChannels) {}

  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<uint8_t>& pixels() { return pixels_; }

  // Lays `color` (its alpha times `opacity`) over the pixels whose centres lie in `rect`.
  void fill(const Rect& rect, const Color& color, double opacity) {
    double alpha = std::clamp(color.alpha * opacity, 0.0, 1.0);
    if (alpha <= 0) return;
    // Rounding both edges, with the end exclusive, selects by pixel centre: a span from 1.4 to 3.6
    // becomes 1 to 4 and covers pixels 1, 2 and 3. The clamps keep the loops inside the buffer.
    int x0 = std::max(0, static_cast<int>(std::lround(rect.minX())));
    int y0 = std::max(0, static_cast<int>(std::lround(rect.minY())));
    int x1 = std::min(width_, static_cast<int>(std::lround(rect.maxX())));
    int y1 = std::min(height_, static_cast<int>(std::lround(rect.maxY())));
    const double source[3] = {color.red, color.green, color.blue};
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * kChannels];
        double below = p[3] / 255.0;
        // Source-over blending with colours stored unpremultiplied, hence the division by the
        // resulting alpha. Half-opaque white over opaque black gives out = 0.5 + 1 * 0.5 = 1 and a
        // channel of 0.5, stored as 128. The early return on alpha keeps out above 0.
        double out = alpha + below * (1 - alpha);
        for (int c = 0; c < 3; ++c) {
          double mixed = (source[c] * alpha + p[c] / 255.0 * below * (1 - alpha)) / out;
          p[c] = toByte(mixed);
        }
        p[3] = toByte(out);
      }
    }
  }

  static uint8_t toByte(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

// Whole pixels for a length, or 0 when it has none.
int pixelsFor(double length) {
  // Written as a negated comparison so that NaN is turned away too.
  if (!(length > 0) || !std::isfinite(length)) return 0;
  // The small subtraction stops floating-point noise from adding a pixel: 30.0000000001 gives 30,
  // while 30.2 still gives 31.
  return static_cast<int>(std::ceil(length - 1e-9));
}

// Paints `view` whose bounds lie at `rect` on the canvas, and its subviews over it.
void paint(Canvas& canvas, const View& view, const Rect& rect, Rect clip, double opacity) {
  if (view.isHidden()) return;
  // Opacity multiplies down the tree: a view at 0.5 inside a parent at 0.5 paints at 0.25. Hidden
  // or fully transparent views end the recursion, so their subviews are skipped as well.
  opacity *= view.alpha();
  if (opacity <= 0) return;
  auto fillClipped = [&](const Color& color) {
    Rect area = rect.intersection(clip);
    if (!area.isEmpty()) canvas.fill(area, color, opacity);
  };
  if (view.backgroundColor()) fillClipped(*view.backgroundColor());
  if (auto* imageView = dynamic_cast<const platform::ImageView*>(&view)) {
    if (auto image = imageView->currentImage(); image && image->color())
      fillClipped(*image->color());
  }
  // Narrowed only after the view's own fills, which are already limited to its rect, so this
  // affects the subviews alone.
  if (view.clipsToBounds()) clip = clip.intersection(rect);
  Rect bounds = view.bounds();
  for (const auto& sub : view.subviews()) {
    Rect frame = sub->frame();
    // A subview's frame is in its parent's bounds coordinates, so the bounds origin is subtracted:
    // with an origin of 20, a child at 50 lands 30 from the parent's edge.
    Rect placed{rect.minX() - bounds.minX() + frame.minX(),
                rect.minY() - bounds.minY() + frame.minY(), frame.width(), frame.height()};
    paint(canvas, *sub, placed, clip, opacity);
  }
}

}  // namespace

std::shared_ptr<YQPixelImage> yq_imageWithColor(const Color& color, Size size) {
  double scale = platform::Display::main().scale();
  int width = pixelsFor(size.width * scale);
  int height = pixelsFor(size.height * scale);
  if (width == 0 || height == 0) return nullptr;
  // A clear colour leaves every channel 0, as painting it onto an empty canvas would.
  auto byte = [clear = color.alpha <= 0](double value) {
    return clear ? uint8_t{0} : Canvas::toByte(value);
  };
  return YQPixelImage::filled(width, height, byte(color.red), byte(color.green), byte(color.blue),
                              byte(color.alpha), scale);
}

std::shared_ptr<YQPixelImage> yq_snapshotOfView(const std::shared_ptr<View>& view) {
  if (!view) return nullptr;
  // Runs before the size and the subview frames are read, so that pending layout is already in
  // them.
  view->layoutIfNeeded();
  Size size = view->frame().size;
  int width = pixelsFor(size.width);
  int height = pixelsFor(size.height);
  if (width == 0 || height == 0) return nullptr;
  Canvas canvas(width, height);
  Rect whole{0, 0, size.width, size.height};
  // The view itself is drawn at its own size, untransformed, into the canvas.
  Rect bounds = view->bounds();
  paint(canvas, *view, {0, 0, bounds.width(), bounds.height()}, whole, 1);
  return std::make_shared<YQPixelImage>(width, height, 1, std::move(canvas.pixels()));
}

std::shared_ptr<YQPixelImage> yq_reDrawImage(const std::shared_ptr<YQPixelImage>& image,
                                             Size size) {
  if (!image) return nullptr;
  double screenScale = platform::Display::main().scale();
  int width = pixelsFor(size.width / screenScale);
  int height = pixelsFor(size.height / screenScale);
  if (width == 0 || height == 0) return nullptr;
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * kChannels);
  // The picture keeps its size in points: one pixel a point on this canvas.
  int drawnWidth = std::min(width, static_cast<int>(std::floor(image->width())));
  int drawnHeight = std::min(height, static_cast<int>(std::floor(image->height())));
  const auto& source = image->rgba();
  for (int y = 0; y < drawnHeight; ++y) {
    // Picks the nearest source row by truncation: at scale 2, canvas row 3 reads source row 6. The
    // min keeps a rounded scale from reading past the last row.
    int sy = std::min(image->pixelHeight() - 1, static_cast<int>(y * image->scale()));
    for (int x = 0; x < drawnWidth; ++x) {
      int sx = std::min(image->pixelWidth() - 1, static_cast<int>(x * image->scale()));
      const uint8_t* from =
          &source[(static_cast<std::size_t>(sy) * image->pixelWidth() + sx) * kChannels];
      std::copy(from, from + kChannels,
                &pixels[(static_cast<std::size_t>(y) * width + x) * kChannels]);
    }
  }
  return std::make_shared<YQPixelImage>(width, height, 1, std::move(pixels));
}
