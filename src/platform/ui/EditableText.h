#pragma once

#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"

namespace platform {

// The text of an input and its composition: where typing goes (the marked text, else the end)
// and what deleting removes. Ranges count UTF-16 units.
class EditableText {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<std::string>& marked() const { return marked_; }

  // Where typed text goes: over the marked text, else at the end.
  TextRange insertionRange() const;
  // The last character, for a backspace; nothing when empty.
  std::optional<TextRange> lastCharacterRange() const;
  // Replaces `range` and ends any composition.
  void replace(TextRange range, const std::string& replacement);
  // Replaces the composition (or inserts at the end) with `marked`, still composing.
  void mark(const std::string& marked);
  void unmark() { marked_.reset(); }

 private:
  std::string text_;
  std::optional<std::string> marked_;
  std::size_t markedStart_ = 0;
};

}  // namespace platform
