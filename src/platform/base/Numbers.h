#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

// Numbers read from stored files and received bytes. Whatever is not a number in the range of
// the type asked for gives nothing (never a conversion out of range or an exception), so a
// damaged file or a strange answer reads as a missing value.
class Numbers {
 public:
  Numbers() = delete;

  // A finite value within the range of `Int`, cut to its whole part.
  template <class Int>
  static std::optional<Int> whole(double value) {
    static_assert(std::is_integral_v<Int>);
    if (!std::isfinite(value)) return std::nullopt;
    const double cut = std::trunc(value);
    const double below = static_cast<double>(std::numeric_limits<Int>::min());
    const double above = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    if (cut < below || cut >= above) return std::nullopt;
    return static_cast<Int>(cut);
  }

  // The whole part of any value, held to the range of `Int`: NaN gives 0, an infinity or a
  // value beyond the range the nearest end. For values shown or counted, never undefined.
  template <class Int>
  static Int clampedWhole(double value) {
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(value)) return 0;
    const double cut = std::trunc(value);
    if (cut < static_cast<double>(std::numeric_limits<Int>::min())) {
      return std::numeric_limits<Int>::min();
    }
    if (cut >= std::ldexp(1.0, std::numeric_limits<Int>::digits)) {
      return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(cut);
  }

  // A JSON number within the range of `Int` (a fraction is cut off); nothing for any other
  // value, a numeric text included.
  template <class Int>
  static std::optional<Int> whole(const nlohmann::json& value) {
    static_assert(std::is_integral_v<Int>);
    if (value.is_number_unsigned()) {
      const auto number = value.get<unsigned long long>();
      if (number > static_cast<unsigned long long>(std::numeric_limits<Int>::max())) {
        return std::nullopt;
      }
      return static_cast<Int>(number);
    }
    if (value.is_number_integer()) {
      const auto number = value.get<long long>();
      if (number < static_cast<long long>(std::numeric_limits<Int>::min()) ||
          (number > 0 && static_cast<unsigned long long>(number) >
                             static_cast<unsigned long long>(std::numeric_limits<Int>::max()))) {
        return std::nullopt;
      }
      return static_cast<Int>(number);
    }
    if (value.is_number_float()) return whole<Int>(value.get<double>());
    return std::nullopt;
  }

  // A text that is exactly a whole number in decimal (a sign only where `Int` has one) within
  // the range of `Int`.
  template <class Int>
  static std::optional<Int> parseWhole(std::string_view text) {
    static_assert(std::is_integral_v<Int>);
    Int value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
  }

  // A JSON number that is finite.
  static std::optional<double> finite(const nlohmann::json& value);
  // The unsigned number `count` bytes (at most 4) write least significant first.
  static std::uint32_t littleEndian(const unsigned char* bytes, std::size_t count);

  // The log line for a value that was there but could not be read: `what` names it.
  static void ignored(const std::string& what, const nlohmann::json& value);
};

}  // namespace platform
