#pragma once

#include <memory>
#include <string>

namespace platform {

class View;
class LayoutGuide;

enum class LayoutAttribute {
  Left,
  Right,
  Top,
  Bottom,
  Leading,
  Trailing,
  Width,
  Height,
  CenterX,
  CenterY
};
enum class LayoutRelation { Equal, LessOrEqual, GreaterOrEqual };
enum class LayoutAxis { Horizontal, Vertical };

// Constraint priorities: 1000 must hold; lower ones give way, higher before lower.
namespace LayoutPriority {
constexpr double Required = 1000;
constexpr double DefaultHigh = 750;
constexpr double Medium = 500;
constexpr double DefaultLow = 250;
constexpr double FittingSizeLevel = 50;
}  // namespace LayoutPriority

// One attribute (an edge, a centre or a size) of a view or of a layout guide.
struct LayoutAnchor {
  std::weak_ptr<View> view;
  std::weak_ptr<LayoutGuide> guide;
  LayoutAttribute attribute = LayoutAttribute::Left;

  bool isSize() const {
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
  }
};

std::string describe(LayoutAttribute attribute);
LayoutAxis axisOf(LayoutAttribute attribute);

}  // namespace platform
