#pragma once

#include <cstdint>

namespace platform {

// A point or length on a media time line: `value` ticks of 1/`timescale` second. Exact where
// seconds as a double are not (a frame at 1/30 s is {1, 30}).
struct MediaTime {
  std::int64_t value = 0;
  std::int32_t timescale = 0;  // 0: no valid time

  static MediaTime seconds(double seconds, std::int32_t timescale);
  bool isValid() const { return timescale > 0; }
  double toSeconds() const;
  // The same time in another time scale, rounded to the nearest tick.
  MediaTime convertScale(std::int32_t newTimescale) const;
  bool operator==(const MediaTime& other) const;
  bool operator<(const MediaTime& other) const;
};

}  // namespace platform
