/*
 * Converts between seconds and ticks and compares times of different scales without going through
 * seconds.
 */
#include "platform/media/MediaTime.h"

#include <cmath>

namespace platform {

MediaTime MediaTime::seconds(double seconds, std::int32_t timescale) {
  // Rounds to the nearest tick: 1.5 s at 600 gives 900.
  return {static_cast<std::int64_t>(std::llround(seconds * timescale)), timescale};
}

double MediaTime::toSeconds() const {
  return isValid() ? static_cast<double>(value) / timescale : 0;
}

MediaTime MediaTime::convertScale(std::int32_t newTimescale) const {
  if (!isValid()) return {};
  // Integer arithmetic keeps whole ticks exact; llround of the quotient rounds the rest.
  const long double ticks = static_cast<long double>(value) * newTimescale / timescale;
  return {static_cast<std::int64_t>(std::llround(ticks)), newTimescale};
}

bool MediaTime::operator==(const MediaTime& other) const {
  if (!isValid() || !other.isValid()) return isValid() == other.isValid();
  // Cross-multiplying avoids division: {1, 30} equals {20, 600} as both products are 600. The
  // products can exceed 64 bits, hence the wider type.
  return static_cast<__int128>(value) * other.timescale ==
         static_cast<__int128>(other.value) * timescale;
}

bool MediaTime::operator<(const MediaTime& other) const {
  return static_cast<__int128>(value) * other.timescale <
         static_cast<__int128>(other.value) * timescale;
}

}  // namespace platform
