#pragma once

#include <memory>
#include <string>

#include "platform/ui/LayoutAnchor.h"

namespace platform {

// first.attribute  (= | <= | >=)  multiplier × second.attribute + constant, at a priority.
// Without a second item the right side is the constant alone (sizes).
class Constraint {
 public:
  LayoutAnchor first;
  LayoutRelation relation = LayoutRelation::Equal;
  bool hasSecond = false;
  LayoutAnchor second;
  double multiplier = 1;
  double constant = 0;
  double priority = LayoutPriority::Required;

  std::shared_ptr<View> firstView() const { return first.view.lock(); }
  bool isRequired() const { return priority >= LayoutPriority::Required; }
  // Same items, attributes, relation, multiplier and priority: an update changes the constant.
  bool isSimilarTo(const Constraint& other) const;
  std::string describe() const;
};

using ConstraintPtr = std::shared_ptr<Constraint>;

}  // namespace platform
