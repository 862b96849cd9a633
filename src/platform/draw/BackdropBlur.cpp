#include "platform/draw/BackdropBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr int kReduction = 4;
constexpr int kPasses = 3;

// One pass of a box blur of `radius` pixels along rows (`step` 4) or columns (`step` the
// stride), over premultiplied ARGB: each channel the mean of its neighbours, edges repeated.
void boxPass(std::uint8_t* data, int count, int lines, int step, int lineStep, int radius) {
  std::vector<std::uint8_t> line(static_cast<std::size_t>(count) * 4);
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    std::uint8_t* first = data + static_cast<std::ptrdiff_t>(l) * lineStep;
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < 4; ++c)
        line[i * 4 + c] = first[static_cast<std::ptrdiff_t>(i) * step + c];
    }
    for (int c = 0; c < 4; ++c) {
      auto at = [&](int i) { return static_cast<int>(line[std::clamp(i, 0, count - 1) * 4 + c]); };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(i);
      for (int i = 0; i < count; ++i) {
        first[static_cast<std::ptrdiff_t>(i) * step + c] =
            static_cast<std::uint8_t>((sum + window / 2) / window);
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
  }
}

// Paints `source` (its edges stretched outward) over what the context's clip holds,
// replacing it, through `filter` under the current transform.
void replaceWith(cairo_t* cr, cairo_surface_t* source, Point at, cairo_filter_t filter) {
  cairo_set_source_surface(cr, source, at.x, at.y);
  cairo_pattern_set_filter(cairo_get_source(cr), filter);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
}

}  // namespace

void BackdropBlur::apply(cairo_t* cr, const Rect& box, double radius) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_status(target) != CAIRO_STATUS_SUCCESS) return;
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  // The rectangle in the target's pixels (its device space less the group's offset).
  double x0 = box.minX(), y0 = box.minY(), x1 = box.maxX(), y1 = box.maxY();
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  double scaleX = 1, scaleY = 0;
  cairo_user_to_device_distance(cr, &scaleX, &scaleY);
  const double pixelsPerPoint = std::hypot(scaleX, scaleY);
  const int left = static_cast<int>(std::floor(std::min(x0, x1) - offsetX));
  const int top = static_cast<int>(std::floor(std::min(y0, y1) - offsetY));
  const int width = static_cast<int>(std::ceil(std::max(x0, x1) - offsetX)) - left;
  const int height = static_cast<int>(std::ceil(std::max(y0, y1) - offsetY)) - top;
  const int smallWidth = (width + kReduction - 1) / kReduction;
  const int smallHeight = (height + kReduction - 1) / kReduction;
  if (smallWidth <= 0 || smallHeight <= 0) return;
  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, smallWidth, smallHeight);
  if (cairo_surface_status(small) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(small);
    return;
  }
  // Read small: the filter averages each block.
  cairo_t* reader = cairo_create(small);
  cairo_scale(reader, 1.0 / kReduction, 1.0 / kReduction);
  replaceWith(reader, target, {-left - offsetX, -top - offsetY}, CAIRO_FILTER_GOOD);
  cairo_destroy(reader);
  cairo_surface_flush(small);
  unsigned char* data = cairo_image_surface_get_data(small);
  const int stride = cairo_image_surface_get_stride(small);
  const int r =
      std::max(1, static_cast<int>(std::lround(radius * pixelsPerPoint / kReduction / 2)));
  for (int pass = 0; pass < kPasses; ++pass) {
    boxPass(data, smallWidth, smallHeight, 4, stride, r);
    boxPass(data, smallHeight, smallWidth, stride, 4, r);
  }
  cairo_surface_mark_dirty(small);
  // Drawn back over the rectangle, stretched smoothly.
  cairo_save(cr);
  cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
  cairo_clip(cr);
  cairo_identity_matrix(cr);
  cairo_translate(cr, left + offsetX, top + offsetY);
  cairo_scale(cr, kReduction, kReduction);
  replaceWith(cr, small, {0, 0}, CAIRO_FILTER_BILINEAR);
  cairo_restore(cr);
  cairo_surface_destroy(small);
}

}  // namespace platform
