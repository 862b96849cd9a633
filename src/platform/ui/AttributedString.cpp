/*
 * Keeps UTF-8 text beside a list of attribute runs that are counted in UTF-16 units. Edits build a
 * new run list and pass it through normalize, which leaves the runs in order, without gaps and
 * with equal neighbours joined. The cached length has to change together with the text, since
 * clipping and appending both measure against it.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

#include "platform/base/Text.h"
#include "platform/ui/Unicode.h"

namespace platform {

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)), length_(Text::utf16Length(text_)) {
  // Empty text gets no run, so its run list is empty whatever attributes were passed.
  if (length_ > 0) runs_.push_back({{0, length_}, attributes});
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
  apply(range, attributes, true);
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  apply(range, attributes, false);
}

// Cuts each run that crosses the range into a part before, inside and after it. One run {0,10}
// with the range {3,4} gives from 3 and to 7, so the result is {0,3}, {3,4} and {7,3}, and just
// the middle part takes the new attributes.
void AttributedString::apply(TextRange range, const TextAttributes& attributes, bool replace) {
  std::size_t from = std::min(range.location, length_);
  std::size_t to = std::min(range.end(), length_);
  if (from >= to) return;
  std::vector<Run> result;
  for (const auto& run : runs_) {
    std::size_t a = run.range.location, b = run.range.end();
    if (b <= from || a >= to) {
      result.push_back(run);
      continue;
    }
    if (a < from) result.push_back({{a, from - a}, run.attributes});
    std::size_t s = std::max(a, from), e = std::min(b, to);
    result.push_back({{s, e - s}, replace ? attributes : run.attributes.merged(attributes)});
    if (b > to) result.push_back({{to, b - to}, run.attributes});
  }
  runs_ = std::move(result);
  normalize();
}

void AttributedString::append(const AttributedString& other) {
  for (auto run : other.runs_) {
    // The appended runs count from zero, so they shift by the old length; length_ may grow only
    // after this loop.
    run.range.location += length_;
    runs_.push_back(run);
  }
  text_ += other.text_;
  length_ += other.length_;
  normalize();
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
  append(AttributedString(text, attributes));
}

// An index at or past the end lies in no run and yields default attributes.
TextAttributes AttributedString::attributesAt(std::size_t index) const {
  for (const auto& run : runs_) {
    if (index >= run.range.location && index < run.range.end()) return run.attributes;
  }
  return {};
}

std::string AttributedString::substring(TextRange range) const {
  return Unicode::utf16Substring(text_, range.location, range.length);
}

void AttributedString::normalize() {
  std::vector<Run> merged;
  for (const auto& run : runs_) {
    if (run.range.length == 0) continue;
    if (!merged.empty() && merged.back().attributes == run.attributes) {
      // Adding the lengths is enough because each run starts where the one before it ends.
      merged.back().range.length += run.range.length;
    } else {
      merged.push_back(run);
    }
  }
  runs_ = std::move(merged);
}

}  // namespace platform
