#pragma once

#include <memory>

#include "foundation/YQPixelImage.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

// Images drawn anew: one colour, a picture of a view, and a picture redrawn onto a canvas of a
// given pixel size. Each answers nothing when there is nothing to draw (no view, no image, or
// a size without area).

// An image of `size` points at the main screen's scale, filled completely with `color`.
std::shared_ptr<YQPixelImage> yq_imageWithColor(const platform::Color& color, platform::Size size);

// A picture of the view and its subviews at one pixel a point, as large as the view's frame,
// after pending layout. Views here keep colours but no drawn pixels, so the picture shows the
// background colours and the one-colour images of the hierarchy, with their opacity, hiding
// and clipping; texts leave no trace.
std::shared_ptr<YQPixelImage> yq_snapshotOfView(const std::shared_ptr<platform::View>& view);

// `image` at its own size, its top-left corner on the canvas's, on a canvas of `size` divided
// by the main screen's scale (one pixel a point); what does not fit is cut off and what the
// image does not cover stays transparent.
std::shared_ptr<YQPixelImage> yq_reDrawImage(const std::shared_ptr<YQPixelImage>& image,
                                             platform::Size size);
