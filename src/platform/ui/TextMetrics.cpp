#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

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

// Where a line may break before glyph i.
bool mayBreakBefore(const std::vector<Glyph>& g, std::size_t i, LineBreakMode mode) {
  if (i == 0) return false;
  if (mode == LineBreakMode::CharWrap) return true;
  char32_t prev = g[i - 1].codePoint, cur = g[i].codePoint;
  return isSpace(prev) || Unicode::isWide(prev) || Unicode::isWide(cur);
}

double widthOf(const std::vector<Glyph>& g, std::size_t from, std::size_t to) {
  while (to > from && isSpace(g[to - 1].codePoint)) --to;  // trailing spaces do not count
  double w = 0;
  for (std::size_t i = from; i < to; ++i) w += g[i].width;
  return w;
}

// Answers in constant time whether the rest of a paragraph still fits on one line, so that text
// lays out in time proportional to its length. Sums run over the whole text; only where their
// rounding could matter is the rest summed glyph by glyph as a line's width is.
class RestWidth {
 public:
  explicit RestWidth(const std::vector<Glyph>& glyphs)
      : glyphs_(glyphs),
        sums_(glyphs.size() + 1, 0),
        magnitudes_(glyphs.size() + 1, 0),
        inkEnds_(glyphs.size() + 1, 0) {
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      sums_[i + 1] = sums_[i] + glyphs[i].width;
      magnitudes_[i + 1] = magnitudes_[i] + std::abs(glyphs[i].width);
      inkEnds_[i + 1] = isSpace(glyphs[i].codePoint) ? inkEnds_[i] : i + 1;
    }
  }

  // Whether [from, to) without its trailing spaces is wider than `limit`.
  bool exceeds(std::size_t from, std::size_t to, double limit) const {
    std::size_t end = std::max(from, inkEnds_[to]);
    double estimate = sums_[end] - sums_[from];
    double error = 1e-7 * (magnitudes_[end] + 1);
    if (estimate > limit + error) return true;
    if (estimate < limit - error) return false;
    return widthOf(glyphs_, from, end) > limit;
  }

 private:
  const std::vector<Glyph>& glyphs_;
  std::vector<double> sums_;          // width of the glyphs before each index
  std::vector<double> magnitudes_;    // the same of their absolute widths (bounds the rounding)
  std::vector<std::size_t> inkEnds_;  // end of the last glyph before each index that is no space
};

TextMetrics::Layout layoutGlyphs(const std::vector<Glyph>& glyphs, double defaultLineHeight,
                                 double maxWidth, int maxLines, LineBreakMode mode,
                                 const Style& style) {
  TextMetrics::Layout result;
  bool limitWidth = maxWidth > 0;
  bool wraps = mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap || maxLines != 1;
  const RestWidth rest(glyphs);
  // Lines past the one after the last shown are never needed.
  const std::size_t enoughLines = maxLines > 0 ? static_cast<std::size_t>(maxLines) + 1 : 0;
  auto enough = [&](std::size_t lines) { return enoughLines > 0 && lines >= enoughLines; };
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // [from, to) per line
  std::vector<bool> endsParagraph;
  std::size_t paraStart = 0;
  for (std::size_t i = 0; i <= glyphs.size() && !enough(spans.size()); ++i) {
    if (i < glyphs.size() && glyphs[i].codePoint != '\n') continue;
    // One paragraph: [paraStart, i)
    std::size_t lineStart = paraStart;
    if (lineStart == i) {
      spans.push_back({lineStart, i});
      endsParagraph.push_back(true);
    }
    while (lineStart < i && !enough(spans.size())) {
      std::size_t end = i;
      if (limitWidth && wraps && rest.exceeds(lineStart, i, maxWidth + 1e-9)) {
        std::size_t lastBreak = lineStart, k = lineStart;
        double w = 0;
        for (; k < i; ++k) {
          if (k > lineStart && mayBreakBefore(glyphs, k, mode)) lastBreak = k;
          w += glyphs[k].width;
          if (!isSpace(glyphs[k].codePoint) && w > maxWidth + 1e-9) break;
        }
        end = lastBreak > lineStart ? lastBreak : std::max(k, lineStart + 1);
      }
      spans.push_back({lineStart, end});
      endsParagraph.push_back(end == i);
      lineStart = end;
      while (lineStart < i && isSpace(glyphs[lineStart].codePoint) && end != i) ++lineStart;
    }
    paraStart = i + 1;
  }
  if (maxLines > 0 && spans.size() > static_cast<std::size_t>(maxLines)) {
    spans.resize(maxLines);
    endsParagraph.resize(maxLines);
    result.truncated = true;
  }
  std::vector<std::size_t> units(glyphs.size() + 1, 0);
  for (std::size_t k = 0; k < glyphs.size(); ++k)
    units[k + 1] = units[k] + Unicode::utf16Units(glyphs[k].codePoint);
  double height = 0, width = 0;
  for (std::size_t n = 0; n < spans.size(); ++n) {
    auto [from, to] = spans[n];
    TextMetrics::Line line;
    line.top = height;
    line.location = units[std::min(from, glyphs.size())];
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
    if (limitWidth && line.width > maxWidth) {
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
  bool emptyText = glyphs.empty();
  result.size = emptyText ? Size{0, 0} : Size{width, height};
  if (emptyText) result.lines.clear();
  return result;
}

}  // namespace

double TextMetrics::lineHeight(const Font& font) { return font.size() * 1.2; }

double TextMetrics::characterWidth(char32_t c, const Font& font) {
  double factor;
  if (c == '\n' || c == '\r' || c < 0x20) {
    factor = 0;
  } else if (c == ' ') {
    factor = 0.25;
  } else if (c >= '0' && c <= '9') {
    factor = 0.55;
  } else if (c >= 'a' && c <= 'z') {
    factor = 0.5;
  } else if (c >= 'A' && c <= 'Z') {
    factor = 0.65;
  } else if (c < 0x80) {
    factor = 0.3;
  } else if (Unicode::isWide(c)) {
    factor = 1.0;
  } else {
    factor = 0.55;
  }
  if (font.isBold()) factor *= 1.05;
  return factor * font.size();
}

double TextMetrics::width(const std::string& text, const Font& font) {
  double w = 0;
  for (char32_t c : Unicode::decode(text)) w += characterWidth(c, font);
  return w;
}

TextMetrics::Layout TextMetrics::layout(const std::string& text, const Font& font, double maxWidth,
                                        int maxLines, LineBreakMode mode, double lineSpacing) {
  std::vector<Glyph> glyphs;
  for (char32_t c : Unicode::decode(text)) {
    glyphs.push_back({c, characterWidth(c, font), lineHeight(font)});
  }
  Style style;
  style.lineSpacing = lineSpacing;
  return layoutGlyphs(glyphs, lineHeight(font), maxWidth, maxLines, mode, style);
}

TextMetrics::Layout TextMetrics::layout(const AttributedString& text, const Font& defaultFont,
                                        double maxWidth, int maxLines, LineBreakMode mode) {
  std::vector<Glyph> glyphs;
  std::size_t unit = 0;
  auto codePoints = Unicode::decode(text.string());
  std::size_t runIndex = 0;
  const auto& runs = text.runs();
  for (char32_t c : codePoints) {
    while (runIndex < runs.size() && unit >= runs[runIndex].range.end()) ++runIndex;
    TextAttributes attributes =
        runIndex < runs.size() ? runs[runIndex].attributes : TextAttributes{};
    Font font = attributes.font.value_or(defaultFont);
    double w = characterWidth(c, font) + (c == '\n' ? 0 : attributes.kern.value_or(0));
    glyphs.push_back({c, w, lineHeight(font)});
    unit += Unicode::utf16Units(c);
  }
  Style style;
  if (auto paragraph = text.attributesAt(0).paragraphStyle) {
    style = {paragraph->lineSpacing, paragraph->paragraphSpacing, paragraph->minimumLineHeight,
             paragraph->maximumLineHeight};
  }
  return layoutGlyphs(glyphs, lineHeight(defaultFont), maxWidth, maxLines, mode, style);
}

}  // namespace platform
