#include "platform/draw/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

#include "platform/base/Log.h"
#include "platform/draw/ContentPainter.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/PicturePainter.h"
#include "platform/draw/PinnedFont.h"
#include "platform/draw/VideoFrames.h"
#include "platform/draw/ViewPainter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The largest side a picture is drawn at: a screen at scale 3 is far below it, and a view of
// absurd size asks for nothing it cannot be given.
constexpr int kLargestSide = 8192;

int pixels(double points, double scale) {
  const double px = std::ceil(points * scale - 1e-9);
  if (!(px > 0)) return 0;
  return static_cast<int>(std::min<double>(px, kLargestSide));
}

// One row of a surface cairo keeps premultiplied in native-endian ARGB words, as straight RGBA.
void straightPixels(const uint32_t* row, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x, out += 4) {
    const uint32_t argb = row[x];
    const uint32_t a = argb >> 24;
    uint32_t r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    if (a != 0 && a != 255) {
      r = (r * 255 + a / 2) / a, g = (g * 255 + a / 2) / a, b = (b * 255 + a / 2) / a;
    }
    out[0] = static_cast<uint8_t>(std::min<uint32_t>(r, 255));
    out[1] = static_cast<uint8_t>(std::min<uint32_t>(g, 255));
    out[2] = static_cast<uint8_t>(std::min<uint32_t>(b, 255));
    out[3] = static_cast<uint8_t>(a);
  }
}

}  // namespace

Renderer::Renderer() : Renderer(PictureCache::shared()) {}

Renderer::Renderer(PictureCache& pictures)
    : pictures_(pictures),
      givesUpOnPictures_([] { return false; }),
      frames_(std::make_unique<VideoFrames>(pictures)),
      content_(std::make_unique<ContentPainter>(pictures, *frames_)) {}

Renderer::~Renderer() {
  if (surface_) cairo_surface_destroy(surface_);
}

bool Renderer::paint(int width, int height, double scale,
                     const std::function<void(cairo_t*)>& draw) {
  if (width <= 0 || height <= 0) return false;
  // The surface of the last picture is drawn over again when the size is the same: a fresh
  // one of a whole screen costs more in new memory than drawing the screen does.
  if (!surface_ || cairo_image_surface_get_width(surface_) != width ||
      cairo_image_surface_get_height(surface_) != height) {
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      Log::error("draw: cairo cannot make a surface of " + std::to_string(width) + " x " +
                 std::to_string(height));
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
      return false;
    }
  }
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_scale(cr, scale, scale);
  PinnedFont::applyOptions(cr);
  draw(cr);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface_);
  if (status != CAIRO_STATUS_SUCCESS) {
    Log::error(std::string("draw: cairo failed: ") + cairo_status_to_string(status));
    // A context in error may have left the surface half drawn; the next draw starts afresh.
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return false;
  }
  return true;
}

void Renderer::straightRow(int y, uint8_t* out) const {
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  straightPixels(reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride),
                 cairo_image_surface_get_width(surface_), out);
}

void Renderer::copySurface(RgbaPicture& picture) const {
  picture.width = cairo_image_surface_get_width(surface_);
  picture.height = cairo_image_surface_get_height(surface_);
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  picture.pixels.resize(rowBytes * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) straightRow(y, picture.pixels.data() + y * rowBytes);
}

bool Renderer::drawInto(int width, int height, double scale,
                        const std::function<void(cairo_t*)>& draw, RgbaPicture& picture) {
  picture.width = picture.height = 0;
  if (!paint(width, height, scale, draw)) return false;
  copySurface(picture);
  return true;
}

void Renderer::setReadsPicturesInBackground(bool background) {
  content_->pictures().setReadsInBackground(background);
}

RgbaPicture Renderer::drawScreen(double scale) {
  RgbaPicture picture;
  drawScreen(scale, picture);
  return picture;
}

void Renderer::setGivesUpOnPicturesWhen(std::function<bool()> givenUp) {
  givesUpOnPictures_ = givenUp ? std::move(givenUp) : [] { return false; };
}

bool Renderer::paintScreen(double scale) {
  PicturePainter& painter = content_->pictures();
  if (painter.readsInBackground()) {
    painter.beginDrawing(PictureCache::Reading::Background);
    return paintScreenOnce(scale);
  }
  // A first look asks for every picture not yet read, then they are read side by side at this
  // thread's priority while it waits for them, and for nothing else; read one after another
  // while drawn, a list of large pictures held the screen for seconds. A screen whose pictures
  // are all kept is drawn by that look alone.
  painter.setReadsInBackground(true);
  painter.forgetPending();
  painter.beginDrawing(PictureCache::Reading::Waited);
  bool drawn = paintScreenOnce(scale);
  if (painter.pending() > 0) {
    const bool allRead = pictures_.waitForReads(painter.screen(), givesUpOnPictures_);
    // Given up: what was read meanwhile is drawn, the rest as nothing (read in the background).
    painter.setReadsInBackground(!allRead);
    painter.beginDrawing(PictureCache::Reading::Background);
    drawn = paintScreenOnce(scale);
  }
  painter.setReadsInBackground(false);
  return drawn;
}

bool Renderer::paintScreenOnce(double scale) {
  const Size size = Display::main().size();
  frames_->startPicture();
  const bool drawn =
      paint(pixels(size.width, scale), pixels(size.height, scale), scale, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        ViewPainter painter(*content_);
        for (const auto& window : Application::shared().windows()) painter.paintPlaced(cr, *window);
      });
  frames_->endPicture();
  return drawn;
}

bool Renderer::drawScreen(double scale, RgbaPicture& picture) {
  picture.width = picture.height = 0;
  if (!paintScreen(scale)) {
    picture.pixels.clear();
    return false;
  }
  copySurface(picture);
  return true;
}

bool Renderer::drawScreen(
    double scale, const std::function<void(int width, int height, const RgbaRowWriter&)>& use) {
  if (!paintScreen(scale)) return false;
  use(cairo_image_surface_get_width(surface_), cairo_image_surface_get_height(surface_),
      [this](int y, uint8_t* out) { straightRow(y, out); });
  return true;
}

void Renderer::setShownWithout(const View* view, ControlInk ink) {
  content_->setShownWithout(view, ink);
}

bool Renderer::showsMotion() const { return frames_->showsMotion(); }

RgbaPicture Renderer::drawView(const View& view, double scale) {
  const Size size = view.bounds().size;
  frames_->startPicture();
  RgbaPicture picture;
  drawInto(
      pixels(size.width, scale), pixels(size.height, scale), scale,
      [&](cairo_t* cr) {
        ViewPainter painter(*content_);
        painter.paintContents(cr, view);
      },
      picture);
  frames_->endPicture();
  return picture;
}

std::size_t Renderer::openVideoReaders() const { return frames_->openReaders(); }

}  // namespace platform
