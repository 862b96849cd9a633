#pragma once

#include <cairo.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

// The application's own pictures, which it knows by name and size only (resources/images.json),
// drawn as stand-ins a person reads as what they are: the table resources/image-art.json gives
// each name a shape (a fill, its outline, a rounded rectangle, capsule, circle, oval or speech
// bubble), an
// icon of the Material Design icon font drawn over it (its size a share of the shorter side),
// and the colours, those of the screens the picture appears on. A template picture takes the
// tint for its icon (or for its shape when it has no icon).
class StandInArt {
 public:
  static constexpr const char* kTable = "image-art.json";
  // The icon font's names and code points, as its package lists them.
  static constexpr const char* kIconNames =
      "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

  static StandInArt& shared();

  // Draws the stand-in of the picture `name` over `rect`; false (nothing drawn) when the table
  // has none.
  bool draw(cairo_t* cr, const std::string& name, const Rect& rect,
            const std::optional<Color>& tint);
  // Whether the table has a stand-in for `name`, and its icon's glyph is in the font (for
  // tests: every picture drawn as art).
  bool drawable(const std::string& name);

 private:
  enum class Shape { Rect, Round, Capsule, Circle, Oval, Bubble };
  struct Art {
    std::optional<Color> fill;
    std::optional<Color> border;
    Shape shape = Shape::Rect;
    double radius = 0;
    std::string icon;
    Color ink = Color::rgb(102, 102, 102);
    double scale = 1;  // of the shorter side
    std::optional<Color> badge;
  };
  StandInArt() = default;
  void load();
  const Art* find(const std::string& name);
  unsigned long glyphOf(const std::string& icon);

  std::once_flag loaded_;
  std::unordered_map<std::string, Art> table_;
  std::unordered_map<std::string, char32_t> codePoints_;
};

}  // namespace platform
