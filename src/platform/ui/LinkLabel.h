#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Label.h"

namespace platform {

// A label with tappable links in its attributed text. A link is a range with an address; it is
// drawn with the link attributes (pressed: the active ones) over the text's own, and a tap on
// it hands the address to the did-select callback. A tap beside the links does nothing.
class LinkLabel : public Label {
 public:
  struct Link {
    TextRange range;
    std::string address;
    std::string text;
  };
  using SelectLink = std::function<void(LinkLabel& label, const std::string& address)>;

  LinkLabel();

  // Attributes drawn over every link (colour, font, underline); set before adding links.
  const TextAttributes& linkAttributes() const { return linkAttributes_; }
  void setLinkAttributes(TextAttributes attributes) {
    linkAttributes_ = std::move(attributes);
    ScreenChanges::mark();
  }
  const TextAttributes& activeLinkAttributes() const { return activeLinkAttributes_; }
  void setActiveLinkAttributes(TextAttributes attributes) {
    activeLinkAttributes_ = std::move(attributes);
  }

  // Links `range` of the current text to `address` (clipped to the text; empty ranges are
  // ignored). Setting the text again drops the links.
  void addLink(const std::string& address, TextRange range);
  // Links the first occurrence of `text`; false when the label does not show it.
  bool addLink(const std::string& address, const std::string& text);
  const std::vector<Link>& links() const { return links_; }
  // The text with its links: each run that carries a link attribute becomes a link, drawn in
  // its own attributes.
  void setLinkedText(const AttributedString& text);

  void setDidSelectLink(SelectLink callback) {
    didSelect_ = std::move(callback);
    ScreenChanges::mark();
  }

  // Where `range` of the text lies in the label (one rectangle a line), laid out in its bounds.
  std::vector<Rect> rectsForRange(TextRange range) const;
  // The link under `point` (the label's coordinates), if any.
  std::optional<Link> linkAt(Point point) const;
  // A point on the first character of the link showing `text`, if there is one.
  std::optional<Point> pointOfLink(const std::string& text) const;

  void describe(std::vector<std::string>& facts) const override;

 protected:
  void textDidChange() override;

 private:
  void tapped(Point point);
  bool linking_ = false;
  std::vector<Link> links_;
  TextAttributes linkAttributes_;
  TextAttributes activeLinkAttributes_;
  SelectLink didSelect_;
};

}  // namespace platform
