#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Constraint.h"
#include "platform/ui/Geometry.h"

namespace platform {

class ConstraintMaker;

// One line of a constraint block: the attributes it constrains, what they equal and the
// modifiers. As in the usual builder, each modifier sets the constant anew (the last wins):
// offset(o) gives every attribute o; inset(i) gives left and top +i, right and bottom −i;
// equalTo(number) is the constant of a size, or the offset from the superview's same
// attribute for edges and centres.
class ConstraintDescription {
 public:
  explicit ConstraintDescription(const std::shared_ptr<View>& view);

  ConstraintDescription& left() { return add(LayoutAttribute::Left); }
  ConstraintDescription& right() { return add(LayoutAttribute::Right); }
  ConstraintDescription& top() { return add(LayoutAttribute::Top); }
  ConstraintDescription& bottom() { return add(LayoutAttribute::Bottom); }
  ConstraintDescription& leading() { return add(LayoutAttribute::Leading); }
  ConstraintDescription& trailing() { return add(LayoutAttribute::Trailing); }
  ConstraintDescription& width() { return add(LayoutAttribute::Width); }
  ConstraintDescription& height() { return add(LayoutAttribute::Height); }
  ConstraintDescription& centerX() { return add(LayoutAttribute::CenterX); }
  ConstraintDescription& centerY() { return add(LayoutAttribute::CenterY); }
  ConstraintDescription& edges();
  ConstraintDescription& size();
  ConstraintDescription& center();

  // The same attributes of `view`.
  ConstraintDescription& equalTo(const std::shared_ptr<View>& view);
  ConstraintDescription& equalTo(const LayoutAnchor& anchor);
  ConstraintDescription& equalTo(double value);
  ConstraintDescription& equalTo(Size size);
  ConstraintDescription& equalTo(Point point);
  ConstraintDescription& greaterThanOrEqualTo(const std::shared_ptr<View>& view);
  ConstraintDescription& greaterThanOrEqualTo(const LayoutAnchor& anchor);
  ConstraintDescription& greaterThanOrEqualTo(double value);
  ConstraintDescription& lessThanOrEqualTo(const std::shared_ptr<View>& view);
  ConstraintDescription& lessThanOrEqualTo(const LayoutAnchor& anchor);
  ConstraintDescription& lessThanOrEqualTo(double value);

  ConstraintDescription& offset(double offset);
  ConstraintDescription& inset(double inset);
  ConstraintDescription& insets(const EdgeInsets& insets);
  ConstraintDescription& sizeOffset(Size offset);
  ConstraintDescription& centerOffset(Point offset);
  ConstraintDescription& multipliedBy(double multiplier);
  ConstraintDescription& dividedBy(double divider);
  ConstraintDescription& priority(double priority);
  ConstraintDescription& priorityLow() { return priority(LayoutPriority::DefaultLow); }
  ConstraintDescription& priorityMedium() { return priority(LayoutPriority::Medium); }
  ConstraintDescription& priorityHigh() { return priority(LayoutPriority::DefaultHigh); }

  // Keeps this line for later changes: setOffset() and friends after the block, uninstall().
  std::shared_ptr<ConstraintDescription> handle();
  void setOffset(double value) { offset(value), changed(); }
  void setInset(double value) { inset(value), changed(); }
  void uninstall();
  void install();
  const std::vector<ConstraintPtr>& constraints() const { return constraints_; }

 private:
  friend class ConstraintMaker;
  enum class Target { None, View, Anchor, Constant, Size, Point };
  ConstraintDescription& add(LayoutAttribute attribute);
  ConstraintDescription& relate(LayoutRelation relation, Target target,
                                const std::shared_ptr<View>& view, const LayoutAnchor& anchor,
                                Size values);
  void changed();
  void relateToSuperviewIfUnrelated();

  std::weak_ptr<View> view_;
  std::weak_ptr<ConstraintDescription> self_;
  std::vector<LayoutAttribute> attributes_;
  std::vector<ConstraintPtr> constraints_;
};

using ConstraintHandle = std::shared_ptr<ConstraintDescription>;

// The block argument of View::makeConstraints / updateConstraints / remakeConstraints.
class ConstraintMaker {
 public:
  enum class Mode { Make, Update, Remake };
  ConstraintMaker(const std::shared_ptr<View>& view, Mode mode);

  ConstraintDescription& left() { return start().left(); }
  ConstraintDescription& right() { return start().right(); }
  ConstraintDescription& top() { return start().top(); }
  ConstraintDescription& bottom() { return start().bottom(); }
  ConstraintDescription& leading() { return start().leading(); }
  ConstraintDescription& trailing() { return start().trailing(); }
  ConstraintDescription& width() { return start().width(); }
  ConstraintDescription& height() { return start().height(); }
  ConstraintDescription& centerX() { return start().centerX(); }
  ConstraintDescription& centerY() { return start().centerY(); }
  ConstraintDescription& edges() { return start().edges(); }
  ConstraintDescription& size() { return start().size(); }
  ConstraintDescription& center() { return start().center(); }

  // Installs what the block described, by the maker's mode.
  void install();

 private:
  ConstraintDescription& start();

  std::shared_ptr<View> view_;
  Mode mode_;
  std::vector<std::shared_ptr<ConstraintDescription>> descriptions_;
};

}  // namespace platform
