#pragma once

#include <cairo.h>

#include "platform/ui/View.h"

namespace platform {

class ContentPainter;

// Draws a view tree onto cairo in the tree's order, at the frames the layout computed: each
// view's transform, its alpha as one group with its subviews, its layer's shadow, corners,
// clipping, background and border, its own content (ContentPainter) and then its subviews from
// back to front. Subviews wholly outside a clipping view's bounds (rows and cells scrolled
// away) are not visited.
class ViewPainter {
 public:
  explicit ViewPainter(ContentPainter& content) : content_(content) {}

  // Draws `view` with its own coordinates at the current origin (its frame and transform are
  // the caller's to apply).
  void paintContents(cairo_t* cr, const View& view);
  // Draws `view` where its superview's coordinates place it: centre, transform, bounds.
  void paintPlaced(cairo_t* cr, const View& view);

 private:
  void paintShadow(cairo_t* cr, const View& view);
  void clipToShape(cairo_t* cr, const View& view);
  void paintLayerBody(cairo_t* cr, const View& view);
  void paintBorder(cairo_t* cr, const View& view);
  void paintSublayers(cairo_t* cr, const Layer& layer);
  void paintSubviews(cairo_t* cr, const View& view);

  ContentPainter& content_;
};

}  // namespace platform
