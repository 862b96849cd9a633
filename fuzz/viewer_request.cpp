// A body the browser viewer's page posts as a gesture, read as the server reads it: whatever it
// holds becomes at most one command line of the driver's pointed commands, typing or keys.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/viewer/ViewerGesture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto gesture = nlohmann::json::parse(data, data + size, nullptr, false);
  if (gesture.is_discarded()) return 0;
  std::string error;
  auto line = ViewerGesture::commandFor(gesture, error);
  if (!line) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (line->find_first_of(std::string("\n\r\0", 3)) != std::string::npos) __builtin_trap();
  if (line->size() > ViewerGesture::kMaxText + 16) __builtin_trap();
  static const char* kCommands[] = {"tap-at ",     "press-at ",   "drag-at ",  "scroll-at ",
                                    "type ",       "return",      "backspace", "back",
                                    "touch-down ", "touch-move ", "touch-up "};
  for (const char* command : kCommands) {
    if (line->rfind(command, 0) == 0) return 0;
  }
  __builtin_trap();
}
