#pragma once

// Tests know the driver by its testing name as well.
#include "platform/driver/ScreenDriver.h"

namespace platform::testing {
using platform::ScreenDriver;
}  // namespace platform::testing
