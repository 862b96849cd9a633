#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"

// A label whose attributed text carries link ranges (the runs with a "link" attribute); a tap
// on a link's characters hands its address to the callback. The account screens' agreement and
// help lines use it; it is the one place where their link taps are recognised.
class YQAccountLinkLabel : public platform::Label {
 public:
  struct Link {
    platform::TextRange range;
    std::string url;
    std::string text;
  };
  using LinkCallback = std::function<void(const std::string& url)>;

  YQAccountLinkLabel();

  // The text with its links; runs with a link attribute become links.
  void setLinkedText(const platform::AttributedString& text);
  const std::vector<Link>& links() const { return links_; }
  void setDidSelectLink(LinkCallback callback) { didSelectLink_ = std::move(callback); }

  // The link under a point of the label, if any.
  std::optional<Link> linkAtPoint(platform::Point point) const;
  // What a tap on the link showing `text` does; false when there is none.
  bool tapLink(const std::string& text);
  // Where a link's first character lies, in the label's coordinates (for taps).
  std::optional<platform::Point> pointOfLink(const std::string& text) const;

 private:
  struct Glyph {
    platform::Rect rect;
    std::size_t index;  // UTF-16 position in the text
  };
  std::vector<Glyph> glyphs() const;
  void tapped(platform::Point point);

  std::vector<Link> links_;
  LinkCallback didSelectLink_;
};
