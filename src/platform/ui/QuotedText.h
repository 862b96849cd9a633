#pragma once

#include <cstddef>
#include <string>

namespace platform {

// A text as a dump quotes it: whole while it is short; a long one (a content of 100,000 lines,
// megabytes) by its length and its first and last lines, so that no dump, and no file a walk
// writes at each step, carries it whole. Tests read a long text from its view, not from a dump.
class QuotedText {
 public:
  // Texts up to this many bytes are quoted whole.
  static constexpr std::size_t kWhole = 4096;
  // Each of a long text's first and last lines is quoted up to this many bytes.
  static constexpr std::size_t kLine = 200;

  static std::string of(const std::string& text);
};

}  // namespace platform
