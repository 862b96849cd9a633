/*
 * Keeps a copied text and a copied image in independent slots: setting one leaves the other, and
 * clear() empties both.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace platform {

// The system's copy-and-paste board.
class Pasteboard {
 public:
  static Pasteboard& general();

  // No value means no text; an empty string still counts as text.
  const std::optional<std::string>& string() const { return string_; }
  void setString(std::optional<std::string> text) { string_ = std::move(text); }
  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image) { image_ = std::move(image); }
  void clear() {
    string_.reset();
    image_.reset();
  }

 private:
  std::optional<std::string> string_;
  ImagePtr image_;
};

}  // namespace platform
