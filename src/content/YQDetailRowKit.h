#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextStyle.h"

// The small look helpers that every detail row shares.
class YQDetailRowKit {
 public:
  YQDetailRowKit() = delete;

  // The main screen's width, read when asked.
  static double screenWidth();
  // An opaque colour from 0xRRGGBB.
  static platform::Color hex(unsigned rgb);
  // A label in the system font of `size`, `color`, `lines` lines (0: any number).
  static std::shared_ptr<platform::Label> label(double size, unsigned rgb, int lines = 1);
  // Text with `lineSpacing` between its lines, broken as `mode` says.
  static platform::TextAttributes paragraph(double size, unsigned rgb, double lineSpacing,
                                            platform::LineBreakMode mode);
  // A count in decimal ("12"), or `none` without one.
  // The address a text makes (scheme and host), or nothing.
  static std::optional<std::string> address(const std::optional<std::string>& text);
  static std::string count(const std::optional<double>& value, const std::string& none);
};
