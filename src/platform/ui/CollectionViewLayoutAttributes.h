#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Transform3D.h"

namespace platform {

enum class CollectionElementCategory { Cell, SupplementaryView, DecorationView };

// Where a collection layout puts one element and how it looks there. Layouts hand out copies.
struct CollectionViewLayoutAttributes {
  IndexPath indexPath;
  CollectionElementCategory category = CollectionElementCategory::Cell;
  std::string elementKind;  // of supplementary and decoration views
  Rect frame;
  double alpha = 1;
  int zIndex = 0;
  bool hidden = false;
  // Applied to the element's layer with the z index as its depth.
  Transform3D transform3D;

  static CollectionViewLayoutAttributes forCell(const IndexPath& indexPath) {
    return {indexPath, CollectionElementCategory::Cell, {}, {}, 1, 0, false, {}};
  }
  static CollectionViewLayoutAttributes forSupplementaryView(std::string kind,
                                                             const IndexPath& indexPath) {
    return {
        indexPath, CollectionElementCategory::SupplementaryView, std::move(kind), {}, 1, 0, false,
        {}};
  }
  static CollectionViewLayoutAttributes forDecorationView(std::string kind,
                                                          const IndexPath& indexPath) {
    return {indexPath, CollectionElementCategory::DecorationView, std::move(kind), {}, 1, 0, false,
            {}};
  }
  Point center() const { return frame.center(); }
  Size size() const { return frame.size; }
};

}  // namespace platform
