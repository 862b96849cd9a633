/*
 * Paints laid-out text with cairo, one line at a time. draw() skips lines outside the clip, turns
 * each remaining one into glyphs that carry their own font and colours, and cuts it with an
 * ellipsis where the mode and width call for it. Only then does it measure the line for alignment
 * and hand it to showGlyphs(). Advances come from the layout and are not measured again, except
 * for the ellipsis, which the layout does not contain.
 */
#include "platform/draw/TextPainter.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/draw/CairoShapes.h"
#include "platform/draw/PinnedFont.h"
#include "platform/ui/Unicode.h"

namespace platform {

namespace {

constexpr char32_t kEllipsis = 0x2026;

// One character with its style already resolved, so cutting and painting need not look at the
// attributed runs again.
struct Glyph {
  char32_t codePoint = 0;
  double advance = 0;
  Font font;
  Color color;
  std::optional<Color> background;
  bool underline = false;
};

// In the other modes a line that is too wide is painted whole as far as it was read, without an
// ellipsis.
bool truncating(LineBreakMode mode) {
  return mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
         mode == LineBreakMode::TruncateMiddle;
}

// Copying the model gives the ellipsis the font, colour, background and underline of the text
// beside it; only its width has to be measured.
Glyph ellipsisLike(const Glyph& model) {
  Glyph e = model;
  e.codePoint = kEllipsis;
  e.advance = TextMetrics::characterWidth(kEllipsis, model.font);
  return e;
}

// The glyphs of one line with their fonts and colours; stops once `limit` is passed (what is
// beyond can never be shown), keeping count of whether more followed.
std::vector<Glyph> lineGlyphs(const TextMetrics::Line& line, const AttributedString* attributed,
                              const TextPainter::Style& style, double limit, bool& more) {
  std::vector<Glyph> glyphs;
  // The conditional yields a temporary vector, which this reference keeps alive until the function
  // returns.
  const auto& runs = attributed ? attributed->runs() : std::vector<AttributedString::Run>{};
  // Three positions move together: `offset` counts bytes of the line, `index` characters, and
  // `unit` UTF-16 units from the start of the whole text, as the run ranges do. An emoji of four
  // UTF-8 bytes moves them by 4, 1 and 2.
  std::size_t unit = line.location, run = 0, offset = 0, index = 0;
  double x = 0;
  more = false;
  while (offset < line.text.size() && index < line.advances.size()) {
    // The test comes before a glyph is added, so the one crossing the limit is still included.
    // With advances of 10 and a limit of 25, three glyphs are read before the loop stops at 30.
    if (x > limit) {
      // Spaces past the end take no room: only more characters make the line too wide.
      more = line.text.find_first_not_of(" \t", offset) != std::string::npos;
      break;
    }
    const char32_t c = Unicode::decodeAt(line.text, offset);
    Glyph g{c, line.advances[index++], style.font, style.color, std::nullopt, false};
    if (attributed) {
      while (run < runs.size() && unit >= runs[run].range.end()) ++run;
      if (run < runs.size()) {
        const auto& a = runs[run].attributes;
        // A run overrides only the font and colour it sets; otherwise the style's stay.
        if (a.font) g.font = *a.font;
        if (a.foregroundColor) g.color = *a.foregroundColor;
        g.background = a.backgroundColor;
        g.underline = a.underline;
      }
    }
    unit += Unicode::utf16Units(c);
    x += g.advance;
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Trailing spaces take no room, as in the text model.
double widthOf(const std::vector<Glyph>& glyphs) {
  // Advances of 10, 10 and 5, the last a space, measure 20.
  std::size_t end = glyphs.size();
  while (end > 0 && isSpace(glyphs[end - 1].codePoint)) --end;
  double w = 0;
  for (std::size_t i = 0; i < end; ++i) w += glyphs[i].advance;
  return w;
}

// Cuts the line to `maxWidth` with an ellipsis where the mode puts it.
std::vector<Glyph> truncated(std::vector<Glyph> glyphs, const std::vector<Glyph>& tail,
                             double maxWidth, LineBreakMode mode) {
  if (glyphs.empty()) return glyphs;
  const Glyph ellipsis = ellipsisLike(
      mode == LineBreakMode::TruncateHead && !tail.empty() ? tail.front() : glyphs.back());
  // A box narrower than the ellipsis leaves negative room; no characters are taken then and the
  // ellipsis stands alone.
  const double room = maxWidth - ellipsis.advance;
  std::vector<Glyph> out;
  auto takeFront = [&](double width) {
    double x = 0;
    for (const auto& g : glyphs) {
      // The tiny allowance keeps a character that fits exactly from being lost to rounding.
      if (x + g.advance > width + 1e-9) break;
      x += g.advance;
      out.push_back(g);
    }
  };
  // Glyphs are gathered from the end backwards, then inserted reversed to restore reading order.
  auto takeBack = [&](double width) {
    std::vector<Glyph> back;
    double x = 0;
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
      if (x + it->advance > width + 1e-9) break;
      x += it->advance;
      back.push_back(*it);
    }
    out.insert(out.end(), back.rbegin(), back.rend());
  };
  if (mode == LineBreakMode::TruncateHead) {
    out.push_back(ellipsis);
    takeBack(room);
  } else if (mode == LineBreakMode::TruncateMiddle) {
    // Each side gets half the room, and what one leaves unused does not pass to the other. With a
    // width of 50, an ellipsis of 10 and characters of 12, each half of 20 holds one character.
    takeFront(room / 2);
    out.push_back(ellipsis);
    takeBack(room / 2);
  } else {
    takeFront(room);
    out.push_back(ellipsis);
  }
  return out;
}

// The last characters of a line (for head and middle truncation), at most `limit` wide.
std::vector<Glyph> lineTail(const TextMetrics::Line& line, const AttributedString* attributed,
                            const TextPainter::Style& style, double limit) {
  bool more = false;
  // Code points of the line, from its end while they fit.
  auto points = Unicode::decode(line.text);
  // Taking the smaller count keeps both arrays in range if the characters and advances differ in
  // number.
  const std::size_t n = std::min(points.size(), line.advances.size());
  // The walk back stops only once `limit` is passed, so the tail may hold one character too many;
  // truncated() drops it.
  std::size_t from = n;
  double x = 0;
  while (from > 0 && x <= limit) x += line.advances[--from];
  TextMetrics::Line part;
  part.text = Unicode::encode(std::vector<char32_t>(points.begin() + from, points.begin() + n));
  part.advances.assign(line.advances.begin() + from, line.advances.begin() + n);
  part.location = line.location;
  // The tail's start must be moved on in UTF-16 units, or its characters would take the attributes
  // of the line's beginning.
  for (std::size_t k = 0; k < from; ++k) part.location += Unicode::utf16Units(points[k]);
  // The doubled limit lets a tail slightly wider than `limit` be read to its end: for 25 it is 51,
  // enough for a tail of 30.
  return lineGlyphs(part, attributed, style, limit * 2 + 1, more);
}

void showGlyphs(cairo_t* cr, const std::vector<Glyph>& glyphs, double x, double baseline) {
  // Runs of the same font and colour in one call.
  std::vector<cairo_glyph_t> batch;
  for (std::size_t i = 0; i < glyphs.size();) {
    const Glyph& first = glyphs[i];
    const bool bold = first.font.isBold();
    batch.clear();
    std::size_t j = i;
    for (; j < glyphs.size() && glyphs[j].font == first.font && glyphs[j].color == first.color;
         ++j) {
      const Glyph& g = glyphs[j];
      // Backgrounds are painted while the batch is gathered and its glyphs after it, so they lie
      // behind the batch's text. At size 20 the box runs from 19.6 above the baseline to 4.4
      // below.
      if (g.background) {
        CairoShapes::setColor(cr, *g.background);
        const double h = g.font.size() * 1.2;
        cairo_rectangle(cr, x, baseline - g.font.size() * 0.98, g.advance, h);
        cairo_fill(cr);
      }
      if (g.underline) {
        CairoShapes::setColor(cr, g.color);
        cairo_rectangle(cr, x, baseline + g.font.size() * 0.08, g.advance,
                        std::max(0.5, g.font.size() / 16));
        cairo_fill(cr);
      }
      // Spaces and control characters paint no glyph but still move x by their advance.
      if (g.codePoint > 0x20 && g.codePoint != 0x7f) {
        // The text model's advance is the face's own (and a kern after it).
        batch.push_back({PinnedFont::shared().glyph(g.codePoint, bold).index, x, baseline});
      }
      x += g.advance;
    }
    cairo_font_face_t* face = PinnedFont::shared().face(bold);
    if (face && !batch.empty()) {
      cairo_set_font_face(cr, face);
      cairo_set_font_size(cr, first.font.size());
      CairoShapes::setColor(cr, first.color);
      cairo_show_glyphs(cr, batch.data(), static_cast<int>(batch.size()));
    }
    // `j` has passed at least the first glyph, which matches itself, so the loop always moves on.
    i = j;
  }
}

}  // namespace

void TextPainter::draw(cairo_t* cr, const TextMetrics::Layout& layout,
                       const AttributedString* attributed, const Style& style, const Rect& box) {
  if (layout.lines.empty()) return;
  double clipX0, clipY0, clipX1, clipY1;
  cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
  PinnedFont::applyOptions(cr);
  const double maxWidth = box.width();
  for (std::size_t n = 0; n < layout.lines.size(); ++n) {
    const auto& line = layout.lines[n];
    const double top = box.minY() + line.top;
    if (top > clipY1) break;  // lines only go down from here
    if (top + line.height < clipY0) continue;
    bool more = false;
    auto glyphs = lineGlyphs(line, attributed, style, std::max(maxWidth, 0.0), more);
    const bool last = n + 1 == layout.lines.size();
    // widthOf() ignores spaces at the end of what was read, so when spaces cross the edge only
    // `more` tells that a word follows them.
    const bool tooWide = more || widthOf(glyphs) > maxWidth + 1e-9;
    // The last line of a text that was cut short gets its ellipsis even when the line itself fits.
    if (truncating(style.lineBreakMode) && ((last && layout.truncated) || tooWide)) {
      const auto tail = style.lineBreakMode == LineBreakMode::TruncateTail
                            ? std::vector<Glyph>{}
                            : lineTail(line, attributed, style, maxWidth);
      glyphs = truncated(std::move(glyphs), tail, maxWidth, style.lineBreakMode);
    }
    // Measured after the cut, so the ellipsis counts in the alignment. With 60 shown in a box of
    // 100, centred text starts 20 in and right-aligned text 40.
    const double shown = widthOf(glyphs);
    double x = box.minX();
    if (style.alignment == TextAlignment::Center) x += (maxWidth - shown) / 2;
    if (style.alignment == TextAlignment::Right) x += maxWidth - shown;
    // With mixed sizes the largest font sets the baseline for the whole line; a line without
    // glyphs uses the style's size.
    double tallest = 0;
    for (const auto& g : glyphs) tallest = std::max(tallest, g.font.size());
    if (tallest <= 0) tallest = style.font.size();
    // The baseline keeps the font's descent and half the line's extra height below it.
    const double baseline = top + line.height - tallest * (1.2 - 0.98);
    showGlyphs(cr, glyphs, x, baseline);
  }
}

void TextPainter::drawLine(cairo_t* cr, const std::string& text, Point at, const Font& font,
                           const Color& color) {
  auto layout = TextMetrics::layout(text, font, 0, 1, LineBreakMode::Clip);
  Style style{font, color, TextAlignment::Left, LineBreakMode::Clip};
  // The box is the layout's own size, and Clip mode means no ellipsis can appear.
  draw(cr, layout, nullptr, style, {at, layout.size});
}

}  // namespace platform
