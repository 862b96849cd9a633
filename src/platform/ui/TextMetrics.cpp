#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
// decoded (nor kept) past them, and a measure forgets those of the lines it has passed.
class Glyphs {
 public:
  using Next = std::function<std::optional<Glyph>()>;
  explicit Glyphs(Next next) : next_(std::move(next)) {}

  // Whether the text has a glyph at i (decoding up to it).
  bool has(std::size_t i) {
    while (first_ + glyphs_.size() <= i && !ended_) {
      if (auto glyph = next_()) {
        glyphs_.push_back(*glyph);
      } else {
        ended_ = true;
      }
    }
    return i < first_ + glyphs_.size();
  }
  // Only for an i that has() answered true for, and not forgotten.
  const Glyph& operator[](std::size_t i) const { return glyphs_[i - first_]; }
  // Whether i ends a paragraph: the end of the text or a line feed.
  bool endsParagraph(std::size_t i) { return !has(i) || (*this)[i].codePoint == '\n'; }
  // The glyphs before i are not asked for again (kept in blocks, not moved one by one).
  void forgetBefore(std::size_t i) {
    constexpr std::size_t kBlock = 4096;
    const std::size_t drop = std::min(i - std::min(i, first_), glyphs_.size());
    if (drop < kBlock) return;
    glyphs_.erase(glyphs_.begin(), glyphs_.begin() + static_cast<std::ptrdiff_t>(drop));
    first_ += drop;
  }

 private:
  Next next_;
  std::vector<Glyph> glyphs_;  // from first_
  std::size_t first_ = 0;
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

// One line of a text: glyphs [from, to), and whether a paragraph ends with it.
struct Span {
  std::size_t from;
  std::size_t to;
  bool endsParagraph;
};

// Hands each line of the text to `visit` in order, up to one past `maxLines` (0: all of them);
// the glyphs of the lines before the one handed are still there.
void walkLines(Glyphs& glyphs, double maxWidth, int maxLines, LineBreakMode mode,
               const std::function<void(const Span&)>& visit) {
  const bool limitWidth = maxWidth > 0;
  const bool wraps =
      mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap || maxLines != 1;
  // Lines past the one after the last shown are never needed.
  const std::size_t enoughLines = maxLines > 0 ? static_cast<std::size_t>(maxLines) + 1 : 0;
  std::size_t walked = 0;
  auto enough = [&] { return enoughLines > 0 && walked >= enoughLines; };
  auto hand = [&](const Span& span) {
    ++walked;
    visit(span);
  };
  // One paragraph a turn, from `paraStart` to the next line feed or the end of the text.
  std::size_t paraStart = 0;
  bool moreParagraphs = true;
  while (moreParagraphs && !enough()) {
    if (glyphs.endsParagraph(paraStart)) {
      hand({paraStart, paraStart, true});
      moreParagraphs = glyphs.has(paraStart);
      paraStart += 1;
      continue;
    }
    std::size_t lineStart = paraStart;
    while (!enough()) {
      const std::size_t end = lineEnd(glyphs, lineStart, maxWidth, limitWidth && wraps, mode);
      const bool last = glyphs.endsParagraph(end);
      hand({lineStart, end, last});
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
}

// The height and width of a line, and whether it was cut at the width.
struct LineBox {
  double width;
  double height;
  bool cut;
};

LineBox lineBox(const Glyphs& glyphs, const Span& span, double defaultLineHeight, double maxWidth,
                const Style& style) {
  double height = span.from < span.to ? 0 : defaultLineHeight;
  for (std::size_t k = span.from; k < span.to; ++k) height = std::max(height, glyphs[k].lineHeight);
  if (style.minimumLineHeight > 0) height = std::max(height, style.minimumLineHeight);
  if (style.maximumLineHeight > 0) height = std::min(height, style.maximumLineHeight);
  double width = widthOf(glyphs, span.from, span.to);
  const bool cut = maxWidth > 0 && width > maxWidth + TextMetrics::kRoundingSlack;
  if (cut) width = maxWidth;
  return {width, height, cut};
}

std::atomic<std::uint64_t> linesLaidOutCount{0};

TextMetrics::Layout layoutGlyphs(Glyphs& glyphs, double defaultLineHeight, double maxWidth,
                                 int maxLines, LineBreakMode mode, const Style& style) {
  TextMetrics::Layout result;
  std::vector<Span> spans;
  walkLines(glyphs, maxWidth, maxLines, mode, [&](const Span& span) { spans.push_back(span); });
  if (maxLines > 0 && spans.size() > static_cast<std::size_t>(maxLines)) {
    spans.resize(maxLines);
    result.truncated = true;
  }
  linesLaidOutCount += spans.size();
  // UTF-16 offsets, counted up to each line's start.
  std::size_t counted = 0, units = 0;
  double height = 0, width = 0;
  for (std::size_t n = 0; n < spans.size(); ++n) {
    const Span& span = spans[n];
    for (; counted < span.from && glyphs.has(counted); ++counted)
      units += Unicode::utf16Units(glyphs[counted].codePoint);
    TextMetrics::Line line;
    line.top = height;
    line.location = units;
    std::vector<char32_t> cps;
    for (std::size_t k = span.from; k < span.to; ++k) {
      cps.push_back(glyphs[k].codePoint);
      line.advances.push_back(glyphs[k].width);
    }
    line.text = Unicode::encode(cps);
    const LineBox box = lineBox(glyphs, span, defaultLineHeight, maxWidth, style);
    if (box.cut) result.truncated = true;
    line.width = box.width;
    line.height = box.height;
    width = std::max(width, line.width);
    height += line.height;
    if (n + 1 < spans.size())
      height += style.lineSpacing + (span.endsParagraph ? style.paragraphSpacing : 0);
    result.lines.push_back(std::move(line));
  }
  bool emptyText = !glyphs.has(0);
  result.size = emptyText ? Size{0, 0} : Size{width, height};
  if (emptyText) result.lines.clear();
  return result;
}

// What layoutGlyphs gives, without making its lines, keeping only the glyphs of the line at hand.
TextMetrics::Measure measureGlyphs(Glyphs& glyphs, double defaultLineHeight, double maxWidth,
                                   int maxLines, LineBreakMode mode, const Style& style) {
  TextMetrics::Measure result;
  if (!glyphs.has(0)) return result;
  double height = 0, width = 0;
  bool paragraphEnded = false;  // with the line before
  walkLines(glyphs, maxWidth, maxLines, mode, [&](const Span& span) {
    if (maxLines > 0 && result.lines == static_cast<std::size_t>(maxLines)) {
      result.truncated = true;  // one more than shows
      return;
    }
    const LineBox box = lineBox(glyphs, span, defaultLineHeight, maxWidth, style);
    if (box.cut) result.truncated = true;
    if (result.lines > 0)
      height += style.lineSpacing + (paragraphEnded ? style.paragraphSpacing : 0);
    height += box.height;
    width = std::max(width, box.width);
    paragraphEnded = span.endsParagraph;
    ++result.lines;
    glyphs.forgetBefore(span.to);
  });
  result.size = {width, height};
  return result;
}

Style plainStyle(double lineSpacing) {
  Style style;
  style.lineSpacing = lineSpacing;
  return style;
}

Style attributedStyle(const AttributedString& text) {
  Style style;
  if (auto paragraph = text.attributesAt(0).paragraphStyle) {
    style = {paragraph->lineSpacing, paragraph->paragraphSpacing, paragraph->minimumLineHeight,
             paragraph->maximumLineHeight};
  }
  return style;
}

// The glyphs of plain text in one font.
Glyphs plainGlyphs(const std::string& text, const Font& font) {
  return Glyphs([&text, &font, offset = std::size_t{0}]() mutable -> std::optional<Glyph> {
    if (offset >= text.size()) return std::nullopt;
    const char32_t c = Unicode::decodeAt(text, offset);
    return Glyph{c, TextMetrics::characterWidth(c, font), TextMetrics::lineHeight(font)};
  });
}

// The glyphs of attributed text: runs without a font in `defaultFont`.
Glyphs attributedGlyphs(const AttributedString& text, const Font& defaultFont) {
  return Glyphs([&text, &defaultFont, unit = std::size_t{0}, offset = std::size_t{0},
                 runIndex = std::size_t{0}]() mutable -> std::optional<Glyph> {
    const auto& string = text.string();
    const auto& runs = text.runs();
    if (offset >= string.size()) return std::nullopt;
    const char32_t c = Unicode::decodeAt(string, offset);
    while (runIndex < runs.size() && unit >= runs[runIndex].range.end()) ++runIndex;
    // Looked at where they are: a copy of a run's font for each character would cost more than
    // the layout itself.
    static const TextAttributes none;
    const TextAttributes& attributes = runIndex < runs.size() ? runs[runIndex].attributes : none;
    const Font& font = attributes.font ? *attributes.font : defaultFont;
    double w = TextMetrics::characterWidth(c, font) + (c == '\n' ? 0 : attributes.kern.value_or(0));
    unit += Unicode::utf16Units(c);
    return Glyph{c, w, TextMetrics::lineHeight(font)};
  });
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
  auto glyphs = plainGlyphs(text, font);
  return layoutGlyphs(glyphs, lineHeight(font), maxWidth, maxLines, mode, plainStyle(lineSpacing));
}

TextMetrics::Layout TextMetrics::layout(const AttributedString& text, const Font& defaultFont,
                                        double maxWidth, int maxLines, LineBreakMode mode) {
  auto glyphs = attributedGlyphs(text, defaultFont);
  return layoutGlyphs(glyphs, lineHeight(defaultFont), maxWidth, maxLines, mode,
                      attributedStyle(text));
}

TextMetrics::Measure TextMetrics::measure(const std::string& text, const Font& font,
                                          double maxWidth, int maxLines, LineBreakMode mode,
                                          double lineSpacing) {
  auto glyphs = plainGlyphs(text, font);
  return measureGlyphs(glyphs, lineHeight(font), maxWidth, maxLines, mode, plainStyle(lineSpacing));
}

TextMetrics::Measure TextMetrics::measure(const AttributedString& text, const Font& defaultFont,
                                          double maxWidth, int maxLines, LineBreakMode mode) {
  auto glyphs = attributedGlyphs(text, defaultFont);
  return measureGlyphs(glyphs, lineHeight(defaultFont), maxWidth, maxLines, mode,
                       attributedStyle(text));
}

std::uint64_t TextMetrics::linesLaidOut() { return linesLaidOutCount; }

}  // namespace platform
