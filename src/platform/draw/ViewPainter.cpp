/*
 * Paints a view tree recursively: a view is placed by its centre and transform, then drawn in its
 * own coordinates, and its subviews come back through the same two steps. Within one view the
 * order matters: shadow, clip, background, own content, sublayers, subviews, content on top,
 * border. The steps work on one cairo context, so the clip, matrix or path that one leaves there
 * is what the next one finds. Each view and sublayer is wrapped in a save and restore, which keeps
 * its matrix and clip from reaching its siblings.
 */
#include "platform/draw/ViewPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/CairoShapes.h"
#include "platform/draw/ContentPainter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"

namespace platform {

namespace {

// Below this a view shows nothing (as hit testing counts it).
constexpr double kInvisibleAlpha = 0.01;

Rect sizeRect(Size size) { return {0, 0, size.width, size.height}; }

// The outline of the layer: its bounds with the corner radius, or the corner mask's radii.
void layerOutline(cairo_t* cr, const View& view) {
  // Only the path is left on the context; the caller then clips to it or fills it.
  const Layer& layer = view.layer();
  const Rect box = sizeRect(view.bounds().size);
  if (layer.mask()) {
    CairoShapes::roundedRect(cr, box, layer.mask()->radii, layer.mask()->corners);
  } else {
    CairoShapes::roundedRect(cr, box, layer.cornerRadius());
  }
}

void applyTransform(cairo_t* cr, const Transform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr, &m);
}

// A matrix without an inverse puts the cairo context into an error state, after which it ignores
// all drawing, so one view scaled to zero would blank the rest of the picture. A NaN determinant
// fails the comparison too.
bool invertible(const Transform& t) { return std::abs(t.a * t.d - t.b * t.c) > 1e-12; }

}  // namespace

void ViewPainter::paintPlaced(cairo_t* cr, const View& view) {
  if (view.isHidden() || view.alpha() < kInvisibleAlpha) return;
  const Size size = view.bounds().size;
  Transform t = view.transform();
  // The carousel's depth transform is drawn flat, with its scale.
  const auto& t3 = view.layer().transform3D();
  if (!t3.isIdentity()) t = t.concat(Transform::scale(t3.m11, t3.m22));
  if (!invertible(t)) return;
  cairo_save(cr);
  // Points pass through these calls from the last to the first: the middle goes to the origin, is
  // transformed there, then moves to the centre. A 100 × 40 view centred at (200, 100) and scaled
  // by 2 has its corner (0, 0) go to (-50, -20), (-100, -40) and at last (100, 60).
  cairo_translate(cr, view.center().x, view.center().y);
  applyTransform(cr, t);
  cairo_translate(cr, -size.width / 2, -size.height / 2);
  paintContents(cr, view);
  cairo_restore(cr);
}

void ViewPainter::paintContents(cairo_t* cr, const View& view) {
  // Checked here as well as in paintPlaced, since a caller may start with this method.
  if (view.isHidden() || view.alpha() < kInvisibleAlpha) return;
  const double alpha = std::min(1.0, view.alpha() * view.layer().opacity());
  cairo_save(cr);
  // A translucent view and its subviews fade as one picture, not each on its own.
  const bool group = alpha < 1;
  if (group) cairo_push_group(cr);
  // The shadow lies outside the bounds, so it has to be painted before the clip that would cut it
  // off. The clip then holds for all that follows, the border included.
  paintShadow(cr, view);
  clipToShape(cr, view);
  paintLayerBody(cr, view);
  content_.paint(cr, view);
  paintSublayers(cr, view.layer());
  paintSubviews(cr, view);
  content_.paintOver(cr, view);
  paintBorder(cr, view);
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_reset_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

void ViewPainter::paintShadow(cairo_t* cr, const View& view) {
  const Layer& layer = view.layer();
  if (!layer.shadowColor() || layer.shadowOpacity() <= 0) return;
  // The shadow falls from what the layer covers: its background (or, without one, its bounds).
  const Color color = *layer.shadowColor();
  const double opacity = std::clamp(layer.shadowOpacity(), 0.0, 1.0) * color.alpha;
  const double blur = std::max(0.0, layer.shadowRadius());
  const Rect box = sizeRect(view.bounds().size)
                       .offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
  const double radius = layer.cornerRadius();
  // The blur as rings of falling opacity, from the blur radius out to in; each ring is drawn
  // with the same small opacity, so the middle gets all of them.
  const int steps = blur > 0 ? std::clamp(static_cast<int>(std::ceil(blur)), 2, 8) : 1;
  // Solves 1 - (1 - each)^steps = opacity, so the layers add up to the wanted opacity in the
  // middle. Opacity 0.5 in 4 steps gives about 0.16 for each.
  const double each = 1 - std::pow(1 - opacity, 1.0 / steps);
  for (int i = 0; i < steps; ++i) {
    // Half steps centre each ring in its share of the blur: a blur of 4 in 4 steps spreads by 3.5,
    // 2.5, 1.5 and 0.5. Without blur the only ring has spread 0.
    const double spread = blur * (1 - (i + 0.5) / steps);
    const Rect ring{box.minX() - spread, box.minY() - spread, box.width() + 2 * spread,
                    box.height() + 2 * spread};
    CairoShapes::roundedRect(cr, ring, radius + spread);
    CairoShapes::setColor(cr, color.withAlpha(1), each);
    cairo_fill(cr);
  }
}

void ViewPainter::clipToShape(cairo_t* cr, const View& view) {
  const Layer& layer = view.layer();
  // Each cairo_clip narrows the clip before it, so a view with several of these masks shows only
  // where they all overlap.
  if (layer.masksToBounds() || layer.mask()) {
    layerOutline(cr, view);
    cairo_clip(cr);
  }
  if (const auto& mask = layer.maskLayer()) {
    // A mask layer clips to what it covers: a shape's path, else its frame.
    if (auto* shape = dynamic_cast<const ShapeLayer*>(mask.get())) {
      // The path is not part of the state cairo saves: the restore undoes the shift, while the
      // points already placed with it stay for the clip below.
      cairo_save(cr);
      cairo_translate(cr, mask->frame().minX(), mask->frame().minY());
      CairoShapes::path(cr, shape->path());
      cairo_restore(cr);
    } else {
      const Rect f = mask->frame().isEmpty() ? sizeRect(view.bounds().size) : mask->frame();
      cairo_rectangle(cr, f.minX(), f.minY(), f.width(), f.height());
    }
    cairo_clip(cr);
  }
  if (const auto& maskView = view.maskView()) {
    const Rect f = maskView->frame();
    cairo_rectangle(cr, f.minX(), f.minY(), f.width(), f.height());
    cairo_clip(cr);
  }
}

void ViewPainter::paintLayerBody(cairo_t* cr, const View& view) {
  // A background set on the view wins over its layer's even when it is clear, and then nothing is
  // filled.
  const auto& color =
      view.backgroundColor() ? view.backgroundColor() : view.layer().backgroundColor();
  if (!color || color->isClear()) return;
  layerOutline(cr, view);
  CairoShapes::setColor(cr, *color);
  cairo_fill(cr);
}

void ViewPainter::paintBorder(cairo_t* cr, const View& view) {
  const Layer& layer = view.layer();
  if (layer.borderWidth() <= 0) return;
  const Color color = layer.borderColor().value_or(Color::black());
  if (color.isClear()) return;
  // The border lies inside the bounds, following the corners.
  const double w = layer.borderWidth();
  const Rect box = sizeRect(view.bounds().size);
  layerOutline(cr, view);
  const Rect inner{w, w, box.width() - 2 * w, box.height() - 2 * w};
  // Where the border is so wide that no inside remains, the outline stands alone and is filled
  // whole. With width 2 and radius 8, a 100 × 40 box gets a 96 × 36 hole of radius 6.
  if (!inner.isEmpty()) {
    const double r = std::max(0.0, layer.cornerRadius() - w);
    // The inner edge runs the other way round, so the even-odd rule leaves the ring.
    CairoShapes::roundedRect(cr, inner, r);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  CairoShapes::setColor(cr, color);
  cairo_fill(cr);
  // Back to cairo's default, which fills drawn later on this context expect.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void ViewPainter::paintSublayers(cairo_t* cr, const Layer& layer) {
  for (const auto& sub : layer.sublayers()) {
    if (!sub || sub->isHidden() || sub->opacity() < kInvisibleAlpha) continue;
    cairo_save(cr);
    cairo_translate(cr, sub->frame().minX(), sub->frame().minY());
    const bool group = sub->opacity() < 1;
    if (group) cairo_push_group(cr);
    const Rect box = sub->bounds();
    if (sub->backgroundColor() && !sub->backgroundColor()->isClear()) {
      CairoShapes::roundedRect(cr, box, sub->cornerRadius());
      CairoShapes::setColor(cr, *sub->backgroundColor());
      cairo_fill(cr);
    }
    if (auto* shape = dynamic_cast<const ShapeLayer*>(sub.get())) {
      CairoShapes::path(cr, shape->path());
      if (shape->fillColor() && !shape->fillColor()->isClear()) {
        CairoShapes::setColor(cr, *shape->fillColor());
        // The path is kept, because the stroke below runs along the same one.
        cairo_fill_preserve(cr);
      }
      const double start = std::clamp(shape->strokeStart(), 0.0, 1.0);
      const double end = std::clamp(shape->strokeEnd(), 0.0, 1.0);
      if (shape->strokeColor() && shape->lineWidth() > 0 && end > start) {
        cairo_set_line_width(cr, shape->lineWidth());
        cairo_set_line_cap(cr, shape->lineCap() == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                               : shape->lineCap() == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                     : CAIRO_LINE_CAP_BUTT);
        if (start > 0 || end < 1) {
          // Part of the stroke: a dash of the path's length that starts at strokeStart.
          cairo_path_t* flat = cairo_copy_path_flat(cr);
          double length = 0;
          double lastX = 0, lastY = 0, firstX = 0, firstY = 0;
          for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            const auto& h = flat->data[i].header;
            if (h.type == CAIRO_PATH_MOVE_TO) {
              lastX = firstX = flat->data[i + 1].point.x,
              lastY = firstY = flat->data[i + 1].point.y;
            } else if (h.type == CAIRO_PATH_LINE_TO) {
              const double x = flat->data[i + 1].point.x, y = flat->data[i + 1].point.y;
              length += std::hypot(x - lastX, y - lastY);
              lastX = x, lastY = y;
            } else if (h.type == CAIRO_PATH_CLOSE_PATH) {
              length += std::hypot(firstX - lastX, firstY - lastY);
              lastX = firstX, lastY = firstY;
            }
          }
          cairo_path_destroy(flat);
          // The gap is longer than the path, so the dash cannot come round again, and its extra 1
          // keeps the pattern from being all zeros, which cairo refuses. The negative offset
          // delays the dash: for length 100 from 0.25 to 0.75 it is 50 on, 101 off, offset -25,
          // which inks 25 to 75.
          const double dashes[2] = {length * (end - start), length + 1};
          cairo_set_dash(cr, dashes, 2, -length * start);
        }
        CairoShapes::setColor(cr, *shape->strokeColor());
        cairo_stroke_preserve(cr);
        // The border below is stroked on the same context and must come out solid.
        cairo_set_dash(cr, nullptr, 0, 0);
      }
      // cairo_restore does not drop a path, so one left here would join the next shape drawn.
      cairo_new_path(cr);
    }
    if (sub->borderWidth() > 0 && sub->borderColor()) {
      const double w = sub->borderWidth();
      // A stroke lies half on each side of its path, so the path is inset by half the width to
      // keep the border inside the box: width 2 runs 1 in and covers 0 to 2.
      CairoShapes::roundedRect(cr, {w / 2, w / 2, box.width() - w, box.height() - w},
                               std::max(0.0, sub->cornerRadius() - w / 2));
      cairo_set_line_width(cr, w);
      CairoShapes::setColor(cr, *sub->borderColor());
      cairo_stroke(cr);
    }
    content_.paintLayer(cr, *sub);
    // Drawn before the group is closed, so nested sublayers fade with this one and their opacities
    // multiply.
    paintSublayers(cr, *sub);
    if (group) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, sub->opacity());
    }
    cairo_restore(cr);
  }
}

void ViewPainter::paintSubviews(cairo_t* cr, const View& view) {
  const auto subs = view.subviewsBackToFront();
  if (subs.empty()) return;
  const Rect bounds = view.bounds();
  cairo_save(cr);
  // The bounds' origin is the scroll offset: with bounds starting at y 200, a subview at y 250 is
  // drawn at 50.
  cairo_translate(cr, -bounds.minX(), -bounds.minY());
  const bool clips = view.clipsToBounds() || dynamic_cast<const ScrollView*>(&view);
  for (const auto& sub : subs) {
    // A subview with a size wholly outside is not shown (a zero-sized holder may still show
    // what overflows it).
    const Rect frame = sub->frame();
    // Both rectangles are in this view's own coordinates, so the offset is already counted: bounds
    // from y 200 to 680 skip a row at 700.
    if (clips && !frame.isEmpty() && bounds.intersection(frame).isEmpty()) continue;
    paintPlaced(cr, *sub);
  }
  cairo_restore(cr);
}

}  // namespace platform
