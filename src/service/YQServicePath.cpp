/*
 * Builds the escaped path by walking the format once, alternating a stretch of format text with a
 * value. A mismatch between placeholders and values is logged, not thrown, and a path still
 * results.
 */
#include "service/YQServicePath.h"

#include "foundation/YQPercentEncoding.h"
#include "platform/base/Log.h"

namespace {
constexpr const char* kPlaceholder = "%@";
}

YQServicePath::YQServicePath(const std::string& path)
    : escaped_(YQPercentEncoding::escape(path, YQPercentEncoding::Kept::Address)) {}

YQServicePath::YQServicePath(const std::string& format, const std::vector<std::string>& values) {
  std::size_t at = 0;
  for (const auto& value : values) {
    // The search runs over the format, not the output, so a "%@" inside a value is never filled.
    const auto placeholder = format.find(kPlaceholder, at);
    if (placeholder == std::string::npos) {
      platform::Log::error("service path " + format + " has fewer placeholders than values");
      break;
    }
    escaped_ += YQPercentEncoding::escape(format.substr(at, placeholder - at),
                                          YQPercentEncoding::Kept::Address);
    // A value of only "." or ".." would be read as a dot segment and walk the path.
    escaped_ += value == "." || value == ".."
                    ? (value == "." ? "%2E" : "%2E%2E")
                    : YQPercentEncoding::escape(value, YQPercentEncoding::Kept::PathValue);
    at = placeholder + 2;
  }
  // Surplus placeholders stay in the path as escaped text, and surplus values were dropped by the
  // break above.
  if (format.find(kPlaceholder, at) != std::string::npos) {
    platform::Log::error("service path " + format + " has more placeholders than values");
  }
  escaped_ += YQPercentEncoding::escape(format.substr(at), YQPercentEncoding::Kept::Address);
}
