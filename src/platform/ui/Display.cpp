/*
 * Derives the scale and insets from one shared screen size on each call, so setSize() takes effect
 * immediately.
 */
#include "platform/ui/Display.h"

namespace platform {

Display& Display::main() {
  static Display display;
  return display;
}

double Display::scale() const { return size_.width >= 414 ? 3 : 2; }

double Display::statusBarHeight() const { return size_.height >= 812 ? 44 : 20; }

double Display::bottomInset() const { return size_.height >= 812 ? 34 : 0; }

}  // namespace platform
