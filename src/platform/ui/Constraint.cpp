/*
 * Compares constraints and writes them as readable equations. Both work on anchors that hold their
 * view or guide weakly, so they also cope with items that no longer exist.
 */
#include "platform/ui/Constraint.h"

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

std::string itemName(const LayoutAnchor& anchor) {
  if (auto view = anchor.view.lock()) {
    return view->className() + (view->name().empty() ? "" : "#" + view->name());
  }
  if (anchor.guide.lock()) return "guide";
  return "(gone)";
}

// Compares ownership instead of locked pointers, so two different items that are both gone still
// count as different; anchors with neither set match.
bool sameItem(const LayoutAnchor& a, const LayoutAnchor& b) {
  return !a.view.owner_before(b.view) && !b.view.owner_before(a.view) &&
         !a.guide.owner_before(b.guide) && !b.guide.owner_before(a.guide);
}

}  // namespace

bool Constraint::isSimilarTo(const Constraint& o) const {
  if (first.attribute != o.first.attribute || !sameItem(first, o.first)) return false;
  if (relation != o.relation || hasSecond != o.hasSecond) return false;
  if (hasSecond && (second.attribute != o.second.attribute || !sameItem(second, o.second))) {
    return false;
  }
  // The constant is left out on purpose of the comparison: constraints differing only in it are
  // similar.
  return multiplier == o.multiplier && priority == o.priority;
}

std::string Constraint::describe() const {
  // Indexed by the relation's numeric value, so the order must match that enum.
  static const char* const kRelations[] = {"==", "<=", ">="};
  std::string text = itemName(first) + "." + platform::describe(first.attribute) + " " +
                     kRelations[static_cast<int>(relation)] + " ";
  if (hasSecond) {
    text += itemName(second) + "." + platform::describe(second.attribute);
    if (multiplier != 1) text += " * " + formatNumber(multiplier);
    // The sign is written as the operator, so -8 reads as minus 8, not plus -8.
    if (constant != 0) text += (constant > 0 ? " + " : " - ") + formatNumber(std::abs(constant));
  } else {
    text += formatNumber(constant);
  }
  if (priority < LayoutPriority::Required) text += " @" + formatNumber(priority);
  return text;
}

}  // namespace platform
