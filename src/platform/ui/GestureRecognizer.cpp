/*
 * Keeps a gesture's state, window location and actions, and runs the actions in the order they
 * were added each time the gesture is recognised.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace platform {

GestureRecognizer::GestureRecognizer(Action action) {
  if (action) actions_.push_back(std::move(action));
}

std::shared_ptr<View> GestureRecognizer::view() const {
  return view_ ? view_->shared_from_this() : nullptr;
}

void GestureRecognizer::addTarget(Action action) {
  if (action) actions_.push_back(std::move(action));
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (!view) return location_;
  return view->convertPointFrom(location_, nullptr);
}

void GestureRecognizer::recognize(Point windowLocation, GestureState state) {
  // An action may drop the last other reference to this recogniser.
  auto keep = shared_from_this();
  location_ = windowLocation;
  state_ = state;
  // Runs over a copy, since an action may add another target.
  auto actions = actions_;
  for (auto& action : actions) action(*this);
  // Reset only after the actions, so that they still see the final state.
  if (state == GestureState::Ended || state == GestureState::Cancelled ||
      state == GestureState::Failed) {
    state_ = GestureState::Possible;
  }
}

}  // namespace platform
