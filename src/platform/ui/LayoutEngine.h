#pragma once

#include <optional>

#include "platform/ui/Geometry.h"

namespace platform {

class View;

// Turns the constraints of a view tree into frames.
//
// The tree is the one that the view belongs to (its window, or its topmost superview). Each
// view placed by constraints gets four unknowns: left, top, width and height in the tree's
// coordinates; every other view keeps its frame and moves with its superview. Constraints,
// intrinsic sizes (content hugging and compression resistance) and, last of all, a wish to
// stay where it was for each unknown go to LayoutSolver, with priorities strictly ordered.
// A required constraint that contradicts earlier ones is dropped and logged; an unknown that
// only the wish to stay decides (the layout is ambiguous) is logged and keeps its old value.
// Multi-line texts take their height from the width found, in up to three rounds.
class LayoutEngine {
 public:
  // Something changed that layout depends on.
  static void invalidate();
  // Lays out the tree of `view` when anything changed since its last layout.
  static void layoutIfNeeded(View& view);
  // The compressed size of `view`'s content under its constraints (see View).
  static Size fittingSize(View& view, std::optional<double> width);
  // Ambiguity costs a second solve; on by default.
  static void setChecksAmbiguity(bool checks);

 private:
  class Pass;
  static void placeView(View& view, const Rect& frame);
};

}  // namespace platform
