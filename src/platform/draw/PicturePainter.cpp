#include "platform/draw/PicturePainter.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/CairoShapes.h"
#include "platform/draw/StandInArt.h"

namespace platform {

namespace {

const Color kPlaceholderFill = Color::rgb(128, 128, 128, 0.12);
const Color kPlaceholderInk = Color::rgb(170, 170, 170);

// The pixels a rectangle of points covers under the current transform.
PictureSize devicePixels(cairo_t* cr, const Rect& rect) {
  // Each side goes through the transform as a vector and its length is taken, so rotation does not
  // distort the result: 100 x 50 points at scale 2, turned by 90 degrees, become (0, 200) and
  // (-100, 0), hence 200 x 100 pixels.
  double w = rect.width(), h = rect.height(), wy = 0, hx = 0;
  cairo_user_to_device_distance(cr, &w, &wy);
  cairo_user_to_device_distance(cr, &hx, &h);
  const double width = std::hypot(w, wy), height = std::hypot(hx, h);
  // A sliver still asks for one pixel, and a huge side is cut down before the cast, since
  // converting a double beyond int's range is undefined.
  auto side = [](double v) { return static_cast<int>(std::clamp(std::ceil(v), 1.0, 8192.0)); };
  return {side(width), side(height)};
}

}  // namespace

Rect PicturePainter::placed(Size size, const Rect& box, ContentMode mode) {
  // A size without extent takes the whole box, which also keeps the divisions below from dividing
  // by zero.
  if (size.width <= 0 || size.height <= 0) return box;
  const double sx = box.width() / size.width, sy = box.height() / size.height;
  auto centred = [&](double w, double h) {
    return Rect{box.midX() - w / 2, box.midY() - h / 2, w, h};
  };
  const double w = size.width, h = size.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return box;
    case ContentMode::ScaleAspectFit:
      // For 200 x 100 in a 100 x 100 box, sx is 0.5 and sy is 1: fit gives 100 x 50 starting at y
      // 25, fill gives 200 x 100 starting at x -50, outside the box.
      return centred(w * std::min(sx, sy), h * std::min(sx, sy));
    case ContentMode::ScaleAspectFill:
      return centred(w * std::max(sx, sy), h * std::max(sx, sy));
    case ContentMode::Center:
      return centred(w, h);
    case ContentMode::Top:
      return {box.midX() - w / 2, box.minY(), w, h};
    case ContentMode::Bottom:
      return {box.midX() - w / 2, box.maxY() - h, w, h};
    case ContentMode::Left:
      return {box.minX(), box.midY() - h / 2, w, h};
    case ContentMode::Right:
      return {box.maxX() - w, box.midY() - h / 2, w, h};
    case ContentMode::TopLeft:
      return {box.minX(), box.minY(), w, h};
    case ContentMode::TopRight:
      return {box.maxX() - w, box.minY(), w, h};
    case ContentMode::BottomLeft:
      return {box.minX(), box.maxY() - h, w, h};
    case ContentMode::BottomRight:
      return {box.maxX() - w, box.maxY() - h, w, h};
  }
  return box;
}

void PicturePainter::draw(cairo_t* cr, const Image& image, const Rect& box, ContentMode mode,
                          const std::optional<Color>& tint, Automatic automatic) {
  const Rect rect = placed(image.size(), box, mode);
  if (rect.isEmpty()) return;
  const auto rendering = image.renderingMode();
  // Without a tint even an AlwaysTemplate image is drawn in its own colours.
  const bool templated =
      tint && (rendering == ImageRenderingMode::AlwaysTemplate ||
               (rendering == ImageRenderingMode::Automatic && automatic == Automatic::Template));
  if (image.color()) {
    CairoShapes::setColor(cr, templated ? *tint : *image.color());
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(cr);
    return;
  }
  // Decoded no larger than drawn, each side on its own (a thin picture drawn in a square keeps
  // the few rows it has and is reduced along its length), never larger than its own size.
  const PictureSize drawn = devicePixels(cr, rect);
  const Size own = image.pixelSize();
  PictureSize within = drawn;
  if (own.width > 0 && own.height > 0) {
    // A 1000 x 2 picture drawn over 100 x 100 pixels is asked for at 100 x 2.
    within = {static_cast<int>(std::min<double>(drawn.width, std::ceil(own.width))),
              static_cast<int>(std::min<double>(drawn.height, std::ceil(own.height)))};
  }
  bool pending = false;
  SurfacePtr surface = background_ ? cache_.surfaceSoon(image, within, pending, screen_)
                                   : cache_.surface(image, within);
  if (!surface) {
    // Tested before the fallbacks, so that a picture still being read does not show as a
    // placeholder. Drawing the same unread picture twice counts twice.
    if (pending) {
      ++pending_;
      return;
    }
    // The application's own pictures are drawn as their art; an image of nothing (no name, no
    // pixels) draws nothing; a picture with no pixels to show is a quiet box.
    if (image.name()) {
      if (!StandInArt::shared().draw(cr, *image.name(), rect, templated ? tint : std::nullopt)) {
        placeholder(cr, rect, tint);
      }
    } else if (image.isPicture()) {
      placeholder(cr, rect, tint);
    }
    return;
  }
  cairo_save(cr);
  if (templated) {
    // A template shows its shape in the tint colour.
    cairo_translate(cr, rect.minX(), rect.minY());
    // The sides scale separately because the decoded surface need not have the rectangle's
    // proportions.
    cairo_scale(cr, rect.width() / cairo_image_surface_get_width(surface.get()),
                rect.height() / cairo_image_surface_get_height(surface.get()));
    CairoShapes::setColor(cr, *tint);
    // Only the surface's alpha counts here; its own colours are ignored.
    cairo_mask_surface(cr, surface.get(), 0, 0);
  } else {
    // The rectangle is already placed, so the surface just fills it; its pixel size may be a
    // reduced one.
    drawSurface(cr, surface.get(), rect, ContentMode::ScaleToFill);
  }
  cairo_restore(cr);
}

void PicturePainter::drawSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& box,
                                 ContentMode mode) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  if (w <= 0 || h <= 0) return;
  // Surface pixels count as points here, so a 640 x 360 frame under Center covers 640 x 360
  // points.
  const Rect rect = placed({double(w), double(h)}, box, mode);
  cairo_save(cr);
  cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_clip(cr);
  cairo_translate(cr, rect.minX(), rect.minY());
  cairo_scale(cr, rect.width() / w, rect.height() / h);
  // Cairo fixes a source to the transform in force when it is set, so this must follow the
  // translate and scale.
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Filtering at the border repeats the edge pixels instead of blending with transparency. The
  // clip above keeps those repeated pixels inside the rectangle.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void PicturePainter::placeholder(cairo_t* cr, const Rect& rect, const std::optional<Color>& tint) {
  const Color ink = tint.value_or(kPlaceholderInk);
  cairo_save(cr);
  cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
  CairoShapes::setColor(cr, kPlaceholderFill);
  cairo_fill(cr);
  // One point wide, or half the shorter side of a tiny box. Insetting the path by half the line
  // keeps the stroke inside: in a 10 x 10 box it runs from 0.5 to 9.5.
  const double line = std::min({1.0, rect.width() / 2, rect.height() / 2});
  cairo_rectangle(cr, rect.minX() + line / 2, rect.minY() + line / 2, rect.width() - line,
                  rect.height() - line);
  cairo_set_line_width(cr, line);
  CairoShapes::setColor(cr, ink);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace platform
