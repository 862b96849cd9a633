/*
 * Keeps the on/off state and flips it on a touch that ends inside; setOn() sends no action.
 */
#include "platform/ui/Switch.h"

namespace platform {

Switch::Switch() { setFrame({0, 0, 51, 31}); }

void Switch::setOn(bool on, bool) { on_ = on; }

void Switch::touchUp(bool inside) {
  // Flipped first, so whatever Control::touchUp() notifies already reads the new state.
  if (inside) on_ = !on_;
  Control::touchUp(inside);
  if (inside) sendActions(ControlEventValueChanged);
}

void Switch::describe(std::vector<std::string>& facts) const {
  facts.push_back(on_ ? "on" : "off");
  Control::describe(facts);
}

}  // namespace platform
