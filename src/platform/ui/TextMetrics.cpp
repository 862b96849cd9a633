#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/ui/FontAdvances.h"
#include "platform/ui/Unicode.h"

namespace platform {

namespace {

struct Glyph {
  char32_t codePoint;
  double width;
  double lineHeight;
};

struct Style {
  double lineSpacing = 0;
  double paragraphSpacing = 0;
  double minimumLineHeight = 0;
  double maximumLineHeight = 0;
};

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// The glyphs of a text, decoded as the layout reaches them: a text cut after a few lines is not
// decoded (nor kept) past them.
class Glyphs {
 public:
  using Next = std::function<std::optional<Glyph>()>;
  explicit Glyphs(Next next) : next_(std::move(next)) {}

  // Whether the text has a glyph at i (decoding up to it).
  bool has(std::size_t i) {
    while (glyphs_.size() <= i && !ended_) {
      if (auto glyph = next_()) {
        glyphs_.push_back(*glyph);
      } else {
        ended_ = true;
      }
    }
    return i < glyphs_.size();
  }
  // Only for an i that has() answered true for.
  const Glyph& operator[](std::size_t i) const { return glyphs_[i]; }
  // Whether i ends a paragraph: the end of the text or a line feed.
  bool endsParagraph(std::size_t i) { return !has(i) || glyphs_[i].codePoint == '\n'; }

 private:
  Next next_;
  std::vector<Glyph> glyphs_;
  bool ended_ = false;
};

// Where a line may break before glyph i (i - 1 and i decoded).
bool mayBreakBefore(const Glyphs& g, std::size_t i, LineBreakMode mode) {
  if (i == 0) return false;
  if (mode == LineBreakMode::CharWrap) return true;
  char32_t prev = g[i - 1].codePoint, cur = g[i].codePoint;
  return isSpace(prev) || Unicode::isWide(prev) || Unicode::isWide(cur);
}

double widthOf(const Glyphs& g, std::size_t from, std::size_t to) {
  while (to > from && isSpace(g[to - 1].codePoint)) --to;  // trailing spaces do not count
  double w = 0;
  for (std::size_t i = from; i < to; ++i) w += g[i].width;
  return w;
}

// Where the line that starts at `lineStart` ends: at the end of its paragraph when the rest fits
// (trailing spaces do not count), else at the last place it may break before the first glyph
// that does not fit (inside a word that fits nowhere, at that glyph, and never before one glyph).
// Each line is read once up to where it overflows, so text lays out in time proportional to
// its length.
std::size_t lineEnd(Glyphs& glyphs, std::size_t lineStart, double maxWidth, bool wrapsAtWidth,
                    LineBreakMode mode) {
  std::size_t lastBreak = lineStart, k = lineStart;
  double w = 0;
  for (; !glyphs.endsParagraph(k); ++k) {
    if (k > lineStart && mayBreakBefore(glyphs, k, mode)) lastBreak = k;
    w += glyphs[k].width;
    if (wrapsAtWidth && !isSpace(glyphs[k].codePoint) &&
        w > maxWidth + TextMetrics::kRoundingSlack) {
      return lastBreak > lineStart ? lastBreak : std::max(k, lineStart + 1);
    }
  }
  return k;
}

TextMetrics::Layout layoutGlyphs(Glyphs& glyphs, double defaultLineHeight, double maxWidth,
                                 int maxLines, LineBreakMode mode, const Style& style) {
  TextMetrics::Layout result;
  bool limitWidth = maxWidth > 0;
  bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap || maxLines != 1;
  // Lines past the one after the last shown are never needed.
  const std::size_t enoughLines = maxLines > 0 ? static_cast<std::size_t>(maxLines) + 1 : 0;
  auto enough = [&](std::size_t lines) { return enoughLines > 0 && lines >= enoughLines; };
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // [from, to) per line
  std::vector<bool> endsParagraph;
  // One paragraph a turn, from `paraStart` to the next line feed or the end of the text.
  std::size_t paraStart = 0;
  bool moreParagraphs = true;
  while (moreParagraphs && !enough(spans.size())) {
    if (glyphs.endsParagraph(paraStart)) {
      spans.push_back({paraStart, paraStart});
      endsParagraph.push_back(true);
      moreParagraphs = glyphs.has(paraStart);
      paraStart += 1;
      continue;
    }
    std::size_t lineStart = paraStart;
    while (!enough(spans.size())) {
      const std::size_t end = lineEnd(glyphs, lineStart, maxWidth, limitWidth && wraps, mode);
      const bool last = glyphs.endsParagraph(end);
      spans.push_back({lineStart, end});
      endsParagraph.push_back(last);
      lineStart = end;
      // Spaces at a wrap go with neither line.
      while (!last && !glyphs.endsParagraph(lineStart) && isSpace(glyphs[lineStart].codePoint))
        ++lineStart;
      if (glyphs.endsParagraph(lineStart)) {
        moreParagraphs = glyphs.has(lineStart);
        paraStart = lineStart + 1;
        break;
      }
    }
  }
  if (maxLines > 0 && spans.size() > static_cast<std::size_t>(maxLines)) {
    spans.resize(maxLines);
    endsParagraph.resize(maxLines);
    result.truncated = true;
  }
  // UTF-16 offsets, counted up to each line's start.
  std::size_t counted = 0, units = 0;
  double height = 0, width = 0;
  for (std::size_t n = 0; n < spans.size(); ++n) {
    auto [from, to] = spans[n];
    for (; counted < from && glyphs.has(counted); ++counted)
      units += Unicode::utf16Units(glyphs[counted].codePoint);
    TextMetrics::Line line;
    line.top = height;
    line.location = units;
    double lineHeight = from < to ? 0 : defaultLineHeight;
    std::vector<char32_t> cps;
    for (std::size_t k = from; k < to; ++k) {
      lineHeight = std::max(lineHeight, glyphs[k].lineHeight);
      cps.push_back(glyphs[k].codePoint);
      line.advances.push_back(glyphs[k].width);
    }
    if (style.minimumLineHeight > 0) lineHeight = std::max(lineHeight, style.minimumLineHeight);
    if (style.maximumLineHeight > 0) lineHeight = std::min(lineHeight, style.maximumLineHeight);
    line.text = Unicode::encode(cps);
    line.width = widthOf(glyphs, from, to);
    if (limitWidth && line.width > maxWidth + TextMetrics::kRoundingSlack) {
      line.width = maxWidth;
      result.truncated = true;
    }
    line.height = lineHeight;
    width = std::max(width, line.width);
    height += lineHeight;
    if (n + 1 < spans.size())
      height += style.lineSpacing + (endsParagraph[n] ? style.paragraphSpacing : 0);
    result.lines.push_back(std::move(line));
  }
  bool emptyText = !glyphs.has(0);
  result.size = emptyText ? Size{0, 0} : Size{width, height};
  if (emptyText) result.lines.clear();
  return result;
}

}  // namespace

double TextMetrics::lineHeight(const Font& font) { return font.size() * 1.2; }

double TextMetrics::characterWidth(char32_t c, const Font& font) {
  // Line feeds and other control characters take no room.
  if (c < 0x20 || c == 0x7f) return 0;
  return FontAdvances::advance(c, font.isBold()) * font.size();
}

double TextMetrics::width(const std::string& text, const Font& font) {
  double w = 0;
  for (char32_t c : Unicode::decode(text)) w += characterWidth(c, font);
  return w;
}

TextMetrics::Layout TextMetrics::layout(const std::string& text, const Font& font, double maxWidth,
                                        int maxLines, LineBreakMode mode, double lineSpacing) {
  std::size_t offset = 0;
  Glyphs glyphs([&]() -> std::optional<Glyph> {
    if (offset >= text.size()) return std::nullopt;
    const char32_t c = Unicode::decodeAt(text, offset);
    return Glyph{c, characterWidth(c, font), lineHeight(font)};
  });
  Style style;
  style.lineSpacing = lineSpacing;
  return layoutGlyphs(glyphs, lineHeight(font), maxWidth, maxLines, mode, style);
}

TextMetrics::Layout TextMetrics::layout(const AttributedString& text, const Font& defaultFont,
                                        double maxWidth, int maxLines, LineBreakMode mode) {
  std::size_t unit = 0, offset = 0, runIndex = 0;
  const auto& string = text.string();
  const auto& runs = text.runs();
  Glyphs glyphs([&]() -> std::optional<Glyph> {
    if (offset >= string.size()) return std::nullopt;
    const char32_t c = Unicode::decodeAt(string, offset);
    while (runIndex < runs.size() && unit >= runs[runIndex].range.end()) ++runIndex;
    // Looked at where they are: a copy of a run's font for each character would cost more than
    // the layout itself.
    static const TextAttributes none;
    const TextAttributes& attributes = runIndex < runs.size() ? runs[runIndex].attributes : none;
    const Font& font = attributes.font ? *attributes.font : defaultFont;
    double w = characterWidth(c, font) + (c == '\n' ? 0 : attributes.kern.value_or(0));
    unit += Unicode::utf16Units(c);
    return Glyph{c, w, lineHeight(font)};
  });
  Style style;
  if (auto paragraph = text.attributesAt(0).paragraphStyle) {
    style = {paragraph->lineSpacing, paragraph->paragraphSpacing, paragraph->minimumLineHeight,
             paragraph->maximumLineHeight};
  }
  return layoutGlyphs(glyphs, lineHeight(defaultFont), maxWidth, maxLines, mode, style);
}

}  // namespace platform
