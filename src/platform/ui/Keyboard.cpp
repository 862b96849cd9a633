#include "platform/ui/Keyboard.h"

namespace platform {

Keyboard& Keyboard::current() {
  static Keyboard keyboard;
  return keyboard;
}

}  // namespace platform
