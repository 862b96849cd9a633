/*
 * Turns a tap on a label into the address of the link under it. Setting the text records the range
 * of each linked run; a tap is resolved later by rebuilding the box of each laid-out character,
 * taking the one under the point and looking its UTF-16 index up in the recorded ranges. The
 * ranges and the displayed text must therefore describe the same string, which is why
 * setLinkedText replaces both together.
 */
#include "account/YQAccountLinkLabel.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Unicode.h"

YQAccountLinkLabel::YQAccountLinkLabel() {
  setUserInteractionEnabled(true);
  addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer& tap) { tapped(tap.locationInView(this)); }));
}

void YQAccountLinkLabel::setLinkedText(const platform::AttributedString& text) {
  links_.clear();
  for (const auto& run : text.runs()) {
    // A run with an empty address is left out, so the callback is not handed an empty string by a
    // tap.
    if (!run.attributes.link || run.attributes.link->empty()) continue;
    links_.push_back({run.range, *run.attributes.link, text.substring(run.range)});
  }
  setAttributedText(text);
}

std::vector<YQAccountLinkLabel::Glyph> YQAccountLinkLabel::glyphs() const {
  std::vector<Glyph> out;
  const auto& attributed = attributedText();
  if (!attributed) return out;
  const auto layout = textLayout(bounds().size.width);
  const auto& whole = attributed->string();
  const auto codePoints = platform::Unicode::decode(whole);
  std::size_t cursor = 0;  // code point position in the whole text
  std::size_t units = 0;   // UTF-16 position of `cursor`
  // The text block is centred vertically: a 30-high layout in a 40-high label starts at 5. Taps
  // are compared with these boxes, so this must agree with how the label draws.
  double top = (bounds().size.height - layout.size.height) / 2;
  for (const auto& line : layout.lines) {
    const auto lineCodePoints = platform::Unicode::decode(line.text);
    // The line's text starts at the next code point it matches (spaces at a wrap are skipped).
    while (cursor < codePoints.size() && !lineCodePoints.empty() &&
           codePoints[cursor] != lineCodePoints.front()) {
      units += platform::Unicode::utf16Units(codePoints[cursor++]);
    }
    double x = 0;
    if (textAlignment() == platform::TextAlignment::Center) {
      x = (bounds().size.width - line.width) / 2;
    } else if (textAlignment() == platform::TextAlignment::Right) {
      x = bounds().size.width - line.width;
    }
    for (std::size_t i = 0; i < lineCodePoints.size() && cursor < codePoints.size(); ++i) {
      // The font is looked up per character because a link run may use another size than the text
      // around it.
      const auto font = attributed->attributesAt(units).font.value_or(this->font());
      const double width = platform::TextMetrics::characterWidth(codePoints[cursor], font);
      out.push_back({{x, top, width, line.height}, units});
      x += width;
      // A character outside the basic plane moves cursor by 1 but units by 2, which keeps units
      // comparable with the link ranges.
      units += platform::Unicode::utf16Units(codePoints[cursor++]);
    }
    top += line.height;
  }
  return out;
}

std::optional<YQAccountLinkLabel::Link> YQAccountLinkLabel::linkAtPoint(
    platform::Point point) const {
  for (const auto& glyph : glyphs()) {
    const auto& r = glyph.rect;
    // Right and bottom edges are excluded, so a point on a shared border belongs to the following
    // box only.
    if (point.x < r.origin.x || point.x >= r.origin.x + r.size.width || point.y < r.origin.y ||
        point.y >= r.origin.y + r.size.height) {
      continue;
    }
    for (const auto& link : links_) {
      if (glyph.index >= link.range.location && glyph.index < link.range.end()) return link;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<platform::Point> YQAccountLinkLabel::pointOfLink(const std::string& text) const {
  for (const auto& link : links_) {
    if (link.text != text) continue;
    for (const auto& glyph : glyphs()) {
      if (glyph.index == link.range.location) {
        return platform::Point{glyph.rect.origin.x + glyph.rect.size.width / 2,
                               glyph.rect.origin.y + glyph.rect.size.height / 2};
      }
    }
  }
  return std::nullopt;
}

bool YQAccountLinkLabel::tapLink(const std::string& text) {
  for (const auto& link : links_) {
    if (link.text != text) continue;
    // The result reports that the link exists, so it is true even when no callback is set; with
    // duplicate texts the first link wins.
    if (didSelectLink_) didSelectLink_(link.url);
    return true;
  }
  return false;
}

void YQAccountLinkLabel::tapped(platform::Point point) {
  auto link = linkAtPoint(point);
  if (link && didSelectLink_) didSelectLink_(link->url);
}
