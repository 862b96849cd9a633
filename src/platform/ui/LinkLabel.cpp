/*
 * Keeps a list of links beside a label's attributed text and finds the one under a tap. Both
 * addLink() and setLinkedText() fill links_; linkAt() tests a point against rectangles that
 * rectsForRange() works out from the layout on each call, so a new size needs no update of the
 * links. Ranges count UTF-16 units and fit only the text they were made for.
 */
#include "platform/ui/LinkLabel.h"

#include <algorithm>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Unicode.h"

namespace platform {

LinkLabel::LinkLabel() {
  setUserInteractionEnabled(true);
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
    if (g.state() == GestureState::Ended) tapped(g.locationInView(this));
  }));
}

// Adding a link changes only attributes, so the ranges of earlier links still fit and are kept
// meanwhile.
void LinkLabel::textDidChange() {
  if (!linking_) links_.clear();
}

void LinkLabel::addLink(const std::string& address, TextRange range) {
  AttributedString text =
      attributedText() ? *attributedText() : AttributedString(this->text(), TextAttributes{});
  // Clips both ends: in a text of 10 units, location 8 with length 5 leaves 2, and location 12
  // leaves 0.
  range.length = std::min(range.location + range.length, text.length()) -
                 std::min(range.location, text.length());
  if (range.length == 0) return;
  TextAttributes attributes = linkAttributes_;
  attributes.link = address;
  text.addAttributes(attributes, range);
  linking_ = true;
  setAttributedText(std::move(text));
  linking_ = false;
  links_.push_back({range, address, attributedText()->substring(range)});
}

void LinkLabel::setLinkedText(const AttributedString& text) {
  ScreenChanges::mark();
  // linking_ is off here, so the old links are dropped; the new ones must be added after this.
  setAttributedText(text);
  for (const auto& run : text.runs()) {
    if (run.attributes.link && run.range.length > 0) {
      links_.push_back({run.range, *run.attributes.link, text.substring(run.range)});
    }
  }
}

bool LinkLabel::addLink(const std::string& address, const std::string& linkText) {
  auto at = text().find(linkText);
  if (linkText.empty() || at == std::string::npos) return false;
  // find() counts bytes but ranges count UTF-16 units: after a four-byte emoji and a space, the
  // match is at byte 5 but unit 3.
  std::size_t units = 0;
  for (char32_t c : Unicode::decode(text().substr(0, at))) units += Unicode::utf16Units(c);
  std::size_t length = 0;
  for (char32_t c : Unicode::decode(linkText)) length += Unicode::utf16Units(c);
  addLink(address, TextRange{units, length});
  return true;
}

std::vector<Rect> LinkLabel::rectsForRange(TextRange range) const {
  std::vector<Rect> rects;
  auto layout = textLayout(bounds().size.width);
  // The text block is centred vertically: 40 high in a label of 100, it starts at 30.
  double top = (bounds().size.height - layout.size.height) / 2;
  for (const auto& line : layout.lines) {
    double left = 0;
    if (textAlignment() == TextAlignment::Center) left = (bounds().size.width - line.width) / 2;
    if (textAlignment() == TextAlignment::Right) left = bounds().size.width - line.width;
    double x = left, from = -1, to = -1;
    std::size_t unit = line.location;
    auto codePoints = Unicode::decode(line.text);
    for (std::size_t i = 0; i < codePoints.size() && i < line.advances.size(); ++i) {
      double advance = line.advances[i];
      if (unit >= range.location && unit < range.end()) {
        if (from < 0) from = x;
        to = x + advance;
      }
      x += advance;
      unit += Unicode::utf16Units(codePoints[i]);
    }
    if (from >= 0) rects.push_back(Rect{from, top + line.top, to - from, line.height});
  }
  return rects;
}

// Where links overlap, the one added first wins.
std::optional<LinkLabel::Link> LinkLabel::linkAt(Point point) const {
  for (const auto& link : links_) {
    for (const auto& rect : rectsForRange(link.range)) {
      if (rect.contains(point)) return link;
    }
  }
  return std::nullopt;
}

std::optional<Point> LinkLabel::pointOfLink(const std::string& linkText) const {
  for (const auto& link : links_) {
    if (link.text != linkText) continue;
    auto rects = rectsForRange(link.range);
    // A link without a rectangle is passed over for a later one with the same text.
    if (!rects.empty()) return rects.front().center();
  }
  return std::nullopt;
}

void LinkLabel::tapped(Point point) {
  auto link = linkAt(point);
  if (link && didSelect_) didSelect_(*this, link->address);
}

void LinkLabel::describe(std::vector<std::string>& facts) const {
  Label::describe(facts);
  for (const auto& link : links_)
    facts.push_back("link " + quotedText(link.text) + "=" + link.address);
}

}  // namespace platform
