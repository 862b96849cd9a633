#pragma once

namespace platform {

// The status bar's network-activity indicator: one shared flag, not a count. Whoever shows it
// and whoever hides it last decides; the first call to end hides it for everyone.
class NetworkActivity {
 public:
  static void setIndicatorVisible(bool visible);
  static bool isIndicatorVisible();
};

}  // namespace platform
