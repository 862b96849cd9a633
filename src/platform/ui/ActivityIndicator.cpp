/*
 * Keeps an animating flag and ties the view's visibility to it, with a size that depends on the
 * style alone.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/base/ScreenChanges.h"

namespace platform {

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : style_(style) {
  setUserInteractionEnabled(false);
  // Agrees with the starting fields: not animating, and hiding when stopped.
  setHidden(true);
  Size s = intrinsicContentSize();
  setFrame({0, 0, s.width, s.height});
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
  ScreenChanges::mark();
  style_ = style;
  invalidateIntrinsicContentSize();
}

void ActivityIndicator::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  ScreenChanges::mark();
  hidesWhenStopped_ = hides;
  // Catches a wheel that has already stopped. Passing false does not show a hidden wheel again;
  // that takes startAnimating.
  if (hides && !animating_) setHidden(true);
}

Size ActivityIndicator::intrinsicContentSize() const {
  return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicator::describe(std::vector<std::string>& facts) const {
  facts.push_back(animating_ ? "animating" : "stopped");
  View::describe(facts);
}

}  // namespace platform
