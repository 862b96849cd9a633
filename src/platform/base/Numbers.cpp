/*
 * Turns JSON values and raw bytes into numbers without throwing on the wrong type, and logs values
 * that had to be ignored.
 */
#include "platform/base/Numbers.h"

#include "platform/base/Log.h"

namespace platform {

namespace {
constexpr std::size_t kShownLength = 64;
}

std::optional<double> Numbers::finite(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::uint32_t Numbers::littleEndian(const unsigned char* bytes, std::size_t count) {
  std::uint32_t value = 0;
  // Bytes 0x34, 0x12 give 0x1234. Stopping at 4 keeps the shift below 32 bits; a count of 0 gives
  // 0.
  for (std::size_t i = 0; i < count && i < 4; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
  return value;
}

void Numbers::ignored(const std::string& what, const nlohmann::json& value) {
  // With the default handler, dump() throws on invalid UTF-8.
  std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (shown.size() > kShownLength) shown = shown.substr(0, kShownLength) + "…";
  Log::warning("ignored " + what + " that cannot be read: " + shown);
}

}  // namespace platform
