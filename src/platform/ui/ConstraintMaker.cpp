/*
 * Builds Constraint objects from chained calls and installs them on a view. A line first collects
 * attributes, then a relation makes one constraint for each attribute, and modifiers rewrite the
 * constraints made so far, so a modifier has to follow the relation it adjusts. The maker's lines
 * reach the view in ConstraintMaker::install(), which adds, updates or replaces according to its
 * mode. A line keeps its constraints by shared pointer after that, so a kept handle can still
 * change, remove or re-add them.
 */
#include "platform/ui/ConstraintMaker.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

// Sizes are the attributes that may equal a plain number; relate() gives the others a second item.
bool isSizeAttribute(LayoutAttribute a) {
  return a == LayoutAttribute::Width || a == LayoutAttribute::Height;
}

// Makes a positive inset point inwards: inset(10) gives left +10 and right -10. Sizes and centres
// get 0, so inset() clears their constant, while insets() leaves it alone.
double insetSign(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Bottom:
      return -1;
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Top:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// The view is held weakly, so a kept handle doesn't keep it alive; relate(), install() and
// uninstall() do nothing once it is gone.
ConstraintDescription::ConstraintDescription(const std::shared_ptr<View>& view) : view_(view) {}

// Only records the attribute; the constraint comes from the next relation. Each relation runs over
// the whole list again, so left().equalTo(a).right().equalTo(b) relates left to both a and b.
ConstraintDescription& ConstraintDescription::add(LayoutAttribute attribute) {
  attributes_.push_back(attribute);
  return *this;
}

ConstraintDescription& ConstraintDescription::edges() { return left().top().right().bottom(); }
ConstraintDescription& ConstraintDescription::size() { return width().height(); }
ConstraintDescription& ConstraintDescription::center() { return centerX().centerY(); }

// Appends one constraint for each recorded attribute, with the constant left at 0 unless the
// target carries values. Attributes that can't be related are skipped, so constraints_ may end up
// shorter than attributes_.
ConstraintDescription& ConstraintDescription::relate(LayoutRelation relation, Target target,
                                                     const std::shared_ptr<View>& other,
                                                     const LayoutAnchor& anchor, Size values) {
  auto view = view_.lock();
  if (!view) return *this;
  for (LayoutAttribute attribute : attributes_) {
    auto c = std::make_shared<Constraint>();
    c->first = view->anchor(attribute);
    c->relation = relation;
    bool vertical = axisOf(attribute) == LayoutAxis::Vertical;
    // Both sizes and points travel as a Size: horizontal attributes take the width, vertical ones
    // the height. center().equalTo(Point{10, 20}) thus gives centerX 10 and centerY 20.
    double value = vertical ? values.height : values.width;
    switch (target) {
      case Target::View:
        if (!other) continue;
        c->hasSecond = true;
        c->second = other->anchor(attribute);
        break;
      case Target::Anchor:
        c->hasSecond = true;
        // The given anchor is used as it is for each attribute, whereas a view target supplies the
        // matching attribute.
        c->second = anchor;
        break;
      case Target::Constant:
      case Target::Size:
      case Target::Point:
        // A position needs a reference, a size doesn't: left().equalTo(20) becomes superview.left
        // + 20, while width().equalTo(20) is just 20.
        if (!isSizeAttribute(attribute)) {
          auto super = view->superview();
          // The superview is looked up now, not at install time, so the view must be in its
          // hierarchy before the relation is called.
          if (!super) {
            Log::warning("constraint to the superview of a view without one: " + view->className() +
                         "." + describe(attribute));
            continue;
          }
          c->hasSecond = true;
          c->second = super->anchor(attribute);
        }
        c->constant = value;
        break;
      case Target::None:
        break;
    }
    constraints_.push_back(c);
  }
  return *this;
}

// A line given modifiers but no target relates each attribute to the superview's same one (a
// size to its constant), as `make.edges().insets(…)` means inside the superview.
void ConstraintDescription::relateToSuperviewIfUnrelated() {
  // Modifiers call this first so that they have constraints to modify, and the maker's install()
  // calls it for lines with no relation. The empty check keeps an explicit relation from being
  // doubled. For edges().inset(8), four constraints with constant 0 are made here, then inset()
  // sets the constants.
  if (constraints_.empty() && !attributes_.empty()) {
    relate(LayoutRelation::Equal, Target::Constant, nullptr, {}, {0, 0});
  }
}

ConstraintDescription& ConstraintDescription::equalTo(const std::shared_ptr<View>& view) {
  return relate(LayoutRelation::Equal, Target::View, view, {}, {});
}
ConstraintDescription& ConstraintDescription::equalTo(const LayoutAnchor& anchor) {
  return relate(LayoutRelation::Equal, Target::Anchor, nullptr, anchor, {});
}
// The number serves both axes, so size().equalTo(40) asks for 40 by 40.
ConstraintDescription& ConstraintDescription::equalTo(double value) {
  return relate(LayoutRelation::Equal, Target::Constant, nullptr, {}, {value, value});
}
ConstraintDescription& ConstraintDescription::equalTo(Size size) {
  return relate(LayoutRelation::Equal, Target::Size, nullptr, {}, size);
}
ConstraintDescription& ConstraintDescription::equalTo(Point point) {
  return relate(LayoutRelation::Equal, Target::Point, nullptr, {}, {point.x, point.y});
}
ConstraintDescription& ConstraintDescription::greaterThanOrEqualTo(
    const std::shared_ptr<View>& view) {
  return relate(LayoutRelation::GreaterOrEqual, Target::View, view, {}, {});
}
ConstraintDescription& ConstraintDescription::greaterThanOrEqualTo(const LayoutAnchor& anchor) {
  return relate(LayoutRelation::GreaterOrEqual, Target::Anchor, nullptr, anchor, {});
}
ConstraintDescription& ConstraintDescription::greaterThanOrEqualTo(double value) {
  return relate(LayoutRelation::GreaterOrEqual, Target::Constant, nullptr, {}, {value, value});
}
ConstraintDescription& ConstraintDescription::lessThanOrEqualTo(const std::shared_ptr<View>& view) {
  return relate(LayoutRelation::LessOrEqual, Target::View, view, {}, {});
}
ConstraintDescription& ConstraintDescription::lessThanOrEqualTo(const LayoutAnchor& anchor) {
  return relate(LayoutRelation::LessOrEqual, Target::Anchor, nullptr, anchor, {});
}
ConstraintDescription& ConstraintDescription::lessThanOrEqualTo(double value) {
  return relate(LayoutRelation::LessOrEqual, Target::Constant, nullptr, {}, {value, value});
}

ConstraintDescription& ConstraintDescription::offset(double offset) {
  relateToSuperviewIfUnrelated();
  for (auto& c : constraints_) c->constant = offset;
  return *this;
}

ConstraintDescription& ConstraintDescription::inset(double inset) {
  relateToSuperviewIfUnrelated();
  for (auto& c : constraints_) c->constant = insetSign(c->first.attribute) * inset;
  return *this;
}

ConstraintDescription& ConstraintDescription::insets(const EdgeInsets& e) {
  relateToSuperviewIfUnrelated();
  for (auto& c : constraints_) {
    switch (c->first.attribute) {
      case LayoutAttribute::Left:
      case LayoutAttribute::Leading:
        c->constant = e.left;
        break;
      case LayoutAttribute::Right:
      case LayoutAttribute::Trailing:
        c->constant = -e.right;
        break;
      case LayoutAttribute::Top:
        c->constant = e.top;
        break;
      case LayoutAttribute::Bottom:
        c->constant = -e.bottom;
        break;
      // Sizes and centres have no matching inset and keep the constant they had.
      default:
        break;
    }
  }
  return *this;
}

// Touches only width and height constraints; others on the same line keep their constants.
ConstraintDescription& ConstraintDescription::sizeOffset(Size offset) {
  relateToSuperviewIfUnrelated();
  for (auto& c : constraints_) {
    if (c->first.attribute == LayoutAttribute::Width) c->constant = offset.width;
    if (c->first.attribute == LayoutAttribute::Height) c->constant = offset.height;
  }
  return *this;
}

ConstraintDescription& ConstraintDescription::centerOffset(Point offset) {
  relateToSuperviewIfUnrelated();
  for (auto& c : constraints_) {
    if (c->first.attribute == LayoutAttribute::CenterX) c->constant = offset.x;
    if (c->first.attribute == LayoutAttribute::CenterY) c->constant = offset.y;
  }
  return *this;
}

// Scales the second item, not the constant: width().equalTo(50).multipliedBy(2) has no second item
// and stays 50. A repeated call replaces the multiplier instead of compounding it.
ConstraintDescription& ConstraintDescription::multipliedBy(double multiplier) {
  relateToSuperviewIfUnrelated();
  for (auto& c : constraints_) c->multiplier = multiplier;
  return *this;
}

// A zero divider counts as 1, which avoids an infinite multiplier; dividedBy(4) sets 0.25.
ConstraintDescription& ConstraintDescription::dividedBy(double divider) {
  return multipliedBy(divider == 0 ? 1 : 1.0 / divider);
}

ConstraintDescription& ConstraintDescription::priority(double priority) {
  relateToSuperviewIfUnrelated();
  // Out-of-range values are pulled to the nearest limit: 0 becomes 1 and 1200 becomes 1000.
  for (auto& c : constraints_) c->priority = std::clamp(priority, 1.0, 1000.0);
  return *this;
}

// self_ is set by ConstraintMaker::start(); a description constructed directly returns null here.
std::shared_ptr<ConstraintDescription> ConstraintDescription::handle() { return self_.lock(); }

// Modifiers only write to the constraints, so setOffset() and setInset() need this to have the
// layout worked out again.
void ConstraintDescription::changed() { LayoutEngine::invalidate(); }

// constraints_ is kept, so install() can put the same constraints back later.
void ConstraintDescription::uninstall() {
  if (auto view = view_.lock()) {
    for (auto& c : constraints_) view->removeConstraint(c);
  }
}

// Adds each constraint without looking for a similar one, unlike the maker's update mode.
void ConstraintDescription::install() {
  if (auto view = view_.lock()) {
    for (auto& c : constraints_) view->addConstraint(c);
  }
}

ConstraintMaker::ConstraintMaker(const std::shared_ptr<View>& view, Mode mode)
    : view_(view), mode_(mode) {}

ConstraintDescription& ConstraintMaker::start() {
  auto description = std::make_shared<ConstraintDescription>(view_);
  // A weak link to itself lets handle() share ownership without a cycle that would keep the
  // description alive forever. The returned reference survives growth of descriptions_, because
  // the vector holds pointers.
  description->self_ = description;
  descriptions_.push_back(description);
  return *description;
}

void ConstraintMaker::install() {
  // Old constraints must go before the new ones are added, or the new ones would be removed too.
  if (mode_ == Mode::Remake) view_->removeAllConstraints();
  view_->setTranslatesFrameIntoConstraints(false);
  for (auto& description : descriptions_) {
    description->relateToSuperviewIfUnrelated();
    for (auto& c : description->constraints_) {
      // An update looks for a constraint that differs at most in its constant. Changing left from
      // 10 to 30 rewrites the existing one; with another priority nothing matches and a new
      // constraint is added below.
      if (mode_ == Mode::Update) {
        const auto& existing = view_->constraints();
        auto it = std::find_if(existing.begin(), existing.end(),
                               [&](const ConstraintPtr& e) { return e->isSimilarTo(*c); });
        if (it != existing.end()) {
          (*it)->constant = c->constant;
          // The description adopts the view's own object, so a handle kept from this block later
          // changes or removes the installed constraint and not an unused duplicate.
          c = *it;
          LayoutEngine::invalidate();
          continue;
        }
      }
      view_->addConstraint(c);
    }
  }
}

}  // namespace platform
