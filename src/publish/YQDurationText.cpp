/*
 * Turns a length in seconds into clock text: 61.2 counts as 62 and gives "01:02".
 */
#include "publish/YQDurationText.h"

#include <cmath>
#include <cstdio>

std::string yq_durationText(double seconds) {
  // Negative input and NaN fail the comparison and count as 0.
  const long whole = seconds > 0 ? static_cast<long>(std::ceil(seconds)) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld", (whole / 60) % 60, whole % 60);
  return text;
}
