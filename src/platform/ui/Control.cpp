/*
 * Turns touches into actions registered by event bits. A touch goes through beginTouch(),
 * moveTouch() while tracking lasts, then endTouch(); trackTouch() plays the whole sequence.
 * Highlighting changes before the matching event is sent, so actions see the new state. Actions
 * may release the control, so the touch phases and sendActions() hold a reference to it, which
 * requires it to be owned by a shared_ptr.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform {

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

// An empty action is refused with 0, which can't clash with a real id because ids start at 1.
Control::ActionId Control::addTarget(Action action, unsigned events) {
  if (!action) return 0;
  targets_.push_back({nextId_, events, std::make_shared<Action>(std::move(action))});
  return nextId_++;
}

void Control::removeTarget(ActionId id) {
  std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

void Control::removeAllTargets() { targets_.clear(); }

bool Control::hasActions(unsigned events) const {
  return std::any_of(targets_.begin(), targets_.end(),
                     [events](const Target& t) { return (t.events & events) != 0; });
}

void Control::sendActions(unsigned events) {
  auto keep = shared_from_this();
  // Iterating over a copy lets an action add or remove targets. One removed during the send still
  // runs this time; one added waits for the next.
  auto targets = targets_;
  for (const auto& t : targets) {
    if (t.events & events) (*t.action)(*this);
  }
}

void Control::touchDown() {
  setHighlighted(true);
  sendActions(ControlEventTouchDown);
}

void Control::touchUp(bool inside) {
  setHighlighted(false);
  sendActions(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchCancel() {
  setHighlighted(false);
  sendActions(ControlEventTouchCancel);
}

void Control::trackTouch(Point from, Point to, int steps, bool cancel) {
  auto keep = shared_from_this();
  beginTouch(from);
  Point last = from;
  // At least one move is tried, even with zero steps. From x 0 to 100 in 4 steps the moves are 25,
  // 50, 75 and 100; if tracking stops, the touch ends at the last point reached.
  for (int i = 1; tracking_ && i <= std::max(1, steps); ++i) {
    double f = static_cast<double>(i) / std::max(1, steps);
    last = {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
    moveTouch(last);
  }
  endTouch(last, cancel);
}

void Control::beginTouch(Point point) {
  auto keep = shared_from_this();
  touchDown();
  touchInside_ = pointInside(point);
  tracking_ = beginTracking(point);
}

void Control::moveTouch(Point point) {
  if (!tracking_) return;
  auto keep = shared_from_this();
  touchInside_ = pointInside(point);
  tracking_ = continueTracking(point);
}

void Control::endTouch(Point point, bool cancel) {
  auto keep = shared_from_this();
  if (cancel) {
    cancelTracking();
    tracking_ = false;
    touchCancel();
    return;
  }
  // Called even if tracking has already stopped. tracking_ is cleared afterwards, so the touch-up
  // actions see isTracking() false.
  endTracking(point);
  tracking_ = false;
  touchUp(pointInside(point));
}

void Control::describe(std::vector<std::string>& facts) const {
  View::describe(facts);
  if (!enabled_) facts.push_back("disabled");
  if (selected_) facts.push_back("selected");
  if (highlighted_) facts.push_back("highlighted");
}

}  // namespace platform
