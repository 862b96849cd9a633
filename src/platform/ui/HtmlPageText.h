#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a page fetched without a renderer shows: its title, the text a reader sees in its body,
// and the height that text takes. Pages come from anywhere and may be large: each is read in
// one pass, and only its first kMaximumPageBytes.
class HtmlPageText {
 public:
  // Far more than an article's page; what follows is not read.
  static constexpr std::size_t kMaximumPageBytes = 1 << 20;
  static constexpr double kBodyMargin = 8;
  static constexpr double kBodyFontSize = 16;

  HtmlPageText() = delete;

  // The text of the first <title> element, white space collapsed; none without one.
  static std::optional<std::string> title(std::string_view html);
  // The head, scripts and styles left out, block ends as line breaks, other tags dropped, white
  // space collapsed and the common entities read as the text is copied.
  static std::string bodyText(std::string_view html);
  // The height the text takes at `width` in the system font, with a body's margins: what a page
  // reports as its height once laid out.
  static double height(const std::string& text, double width);
};

}  // namespace platform
