#include "coursemapviews/YQCourseMapDevice.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/Device.h"
#include "platform/ui/Display.h"

namespace {
std::optional<bool> beforeIOS9;

// A dotted version is below "major.0" exactly when its first part is below `major` as a number
// ("8.4" and "8" are, "9", "9.0.1" and "10.3" are not).
bool versionBefore(const std::string& version, int major) {
  return std::atoi(version.c_str()) < major;
}
}  // namespace

bool YQCourseMapDevice::isBeforeIOS9() {
  if (!beforeIOS9) {
    auto version = platform::Device::current().systemVersion().value_or("0");
    beforeIOS9 = versionBefore(version, 9);
  }
  return *beforeIOS9;
}

bool YQCourseMapDevice::isIphone5s() {
  auto size = platform::Display::main().size();
  return size.width == 320 && size.height == 568;
}

void YQCourseMapDevice::resetForTesting() { beforeIOS9.reset(); }
