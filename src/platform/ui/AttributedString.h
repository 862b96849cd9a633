#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/TextStyle.h"

namespace platform {

// A range of UTF-16 units, as the platform counts text.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  bool operator==(const TextRange&) const = default;
};

// Text with attributes per range. Ranges count UTF-16 units; the text itself is UTF-8.
class AttributedString {
 public:
  struct Run {
    TextRange range;
    TextAttributes attributes;
    bool operator==(const Run&) const = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, const TextAttributes& attributes = {});

  const std::string& string() const { return text_; }
  std::size_t length() const { return length_; }  // UTF-16 units
  bool empty() const { return text_.empty(); }

  // Replaces the attributes of `range` (clipped to the text).
  void setAttributes(const TextAttributes& attributes, TextRange range);
  // Sets the given values over what `range` already has.
  void addAttributes(const TextAttributes& attributes, TextRange range);
  void append(const AttributedString& other);
  void append(const std::string& text, const TextAttributes& attributes = {});

  TextAttributes attributesAt(std::size_t index) const;
  // Maximal runs of equal attributes, in order, covering the whole text.
  const std::vector<Run>& runs() const { return runs_; }
  // The UTF-8 text of a UTF-16 range.
  std::string substring(TextRange range) const;
  bool operator==(const AttributedString&) const = default;

 private:
  void apply(TextRange range, const TextAttributes& attributes, bool replace);
  void normalize();

  std::string text_;
  std::size_t length_ = 0;
  std::vector<Run> runs_;
};

}  // namespace platform
