#pragma once

#include <cstdint>

namespace platform {

// Whether anything drawn may have changed: every setter of what views, layers and the items
// bars show marks it, so that what watches the screen draws only after a change, and a timer
// that moves nothing on screen costs no drawing. A count that only grows; thread-safe.
class ScreenChanges {
 public:
  static void mark();
  static std::uint64_t count();
};

}  // namespace platform
