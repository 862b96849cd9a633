/*
 * Builds the labels, colours and text attributes that the detail rows have in common, and turns
 * optional record values into something showable. It keeps no state, so each call makes a new
 * object.
 */
#include "content/YQDetailRowKit.h"

#include <cmath>
#include <string>

#include "foundation/YQURL.h"
#include "platform/base/Numbers.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"

double YQDetailRowKit::screenWidth() { return platform::Display::main().size().width; }

platform::Color YQDetailRowKit::hex(unsigned rgb) {
  // Takes one byte per channel: 0x419FFF gives red 0x41 = 65, green 0x9F = 159 and blue 0xFF =
  // 255. Bits above the lowest 24 are dropped.
  return platform::Color::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::shared_ptr<platform::Label> YQDetailRowKit::label(double size, unsigned rgb, int lines) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(hex(rgb));
  made->setNumberOfLines(lines);
  return made;
}

platform::TextAttributes YQDetailRowKit::paragraph(double size, unsigned rgb, double lineSpacing,
                                                   platform::LineBreakMode mode) {
  platform::ParagraphStyle style;
  style.lineSpacing = lineSpacing;
  style.lineBreakMode = mode;
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(size);
  attributes.foregroundColor = hex(rgb);
  attributes.paragraphStyle = style;
  return attributes;
}

std::string YQDetailRowKit::count(const std::optional<double>& value, const std::string& none) {
  // A count no whole number holds (not finite, beyond 64 bits) reads as none.
  const auto whole =
      value ? platform::Numbers::whole<long long>(std::nearbyint(*value)) : std::nullopt;
  return whole ? std::to_string(*whole) : none;
}

std::optional<std::string> YQDetailRowKit::address(const std::optional<std::string>& text) {
  // A missing text gives no address without being parsed. The converter takes a JSON value, hence
  // the wrapping.
  return text ? yq_URLWithObject(nlohmann::json(*text)) : std::nullopt;
}
