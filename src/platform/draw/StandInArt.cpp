#include "platform/draw/StandInArt.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/draw/CairoShapes.h"
#include "platform/draw/PinnedFont.h"

namespace platform {

namespace {

// "#RRGGBB" or "#RRGGBBAA"; nothing for anything else.
std::optional<Color> colorOf(const nlohmann::json& value) {
  // An absent key arrives here as JSON null and so gives no colour, like any other value that is
  // not a string.
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
      text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    return std::nullopt;
  }
  // The digits were checked above, so std::stoi cannot throw. "#33669980" gives 51, 102, 153 and
  // an alpha of 128 / 255, about 0.5.
  auto part = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16); };
  return Color::rgb(part(1), part(3), part(5), text.size() == 9 ? part(7) / 255.0 : 1);
}

// The name and code point of a line `"name": e7e9,` of the icon list (spaces around it allowed).
std::optional<std::pair<std::string, char32_t>> iconEntry(std::string_view line) {
  const auto isName = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto open = line.find('"');
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = line.find('"', open + 1);
  if (close == std::string_view::npos || close == open + 1) return std::nullopt;
  const auto name = line.substr(open + 1, close - open - 1);
  if (!std::all_of(name.begin(), name.end(), isName)) return std::nullopt;
  const auto rest = line.substr(close + 1);
  // Exactly a colon and one space must follow the closing quote, because the digits are read from
  // offset 2.
  if (rest.substr(0, 2) != ": ") return std::nullopt;
  const auto comma = rest.find(',', 2);
  if (comma == std::string_view::npos) return std::nullopt;
  const auto digits = rest.substr(2, comma - 2);
  // Only lower-case digits pass, and at most five of them, so the sum below cannot overflow.
  if (digits.size() < 4 || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), isHex))
    return std::nullopt;
  // For e7e9 the value grows 14, 231, 3710, 59369, which is 0xe7e9.
  char32_t code = 0;
  for (char c : digits) code = code * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return std::make_pair(std::string(name), code);
}

}  // namespace

// The object is never deleted, so no destructor can take the tables away from code that still
// draws while the program exits.
StandInArt& StandInArt::shared() {
  static StandInArt* art = new StandInArt();  // drawn until the end
  return *art;
}

void StandInArt::load() {
  std::ifstream in(Folders::resources() / kTable);
  // With exceptions off, a missing or malformed file gives a discarded value, which is not an
  // object and ends in the branch below. The icon names are not read then either, and call_once
  // does not try again.
  const auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) {
    Log::error(std::string("draw: resources/") + kTable +
               " cannot be read; the application's pictures are drawn as boxes");
    return;
  }
  static const std::unordered_map<std::string, Shape> kShapes = {{"round", Shape::Round},
                                                                 {"capsule", Shape::Capsule},
                                                                 {"circle", Shape::Circle},
                                                                 {"oval", Shape::Oval},
                                                                 {"bubble", Shape::Bubble}};
  for (const auto& item : json.items()) {
    const auto& entry = item.value();
    if (!entry.is_object()) continue;
    Art art;
    // Colours are fetched as raw JSON, so a wrongly typed one becomes no colour in colorOf()
    // instead of throwing.
    art.fill = colorOf(entry.value("fill", nlohmann::json()));
    art.border = colorOf(entry.value("border", nlohmann::json()));
    // A missing or unknown shape name leaves the default, Rect.
    if (auto it = kShapes.find(entry.value("shape", "")); it != kShapes.end()) {
      art.shape = it->second;
    }
    art.radius = entry.value("radius", 0.0);
    art.icon = entry.value("icon", "");
    if (auto ink = colorOf(entry.value("ink", nlohmann::json()))) art.ink = *ink;
    // A scale of 0 becomes 0.05 and one of 3 becomes 1, so an icon neither vanishes nor outgrows
    // the shorter side.
    art.scale = std::clamp(entry.value("scale", 1.0), 0.05, 1.0);
    art.badge = colorOf(entry.value("badge", nlohmann::json()));
    table_.emplace(item.key(), std::move(art));
  }
  // Lines of the form `"name": e7e9,` (read by hand: a regular expression over the list's
  // 50 KB cost a first picture several milliseconds).
  std::ifstream names(kIconNames);
  // Lines that are not entries are skipped, and emplace keeps the first code point when a name
  // comes twice.
  for (std::string line; std::getline(names, line);) {
    if (auto entry = iconEntry(line)) codePoints_.emplace(entry->first, entry->second);
  }
  if (codePoints_.empty()) {
    Log::error(std::string("draw: ") + kIconNames +
               " cannot be read (scripts/setup installs it); the pictures' icons are not drawn");
  }
}

// The pointer stays good after the call, since the table does not change once loaded.
const StandInArt::Art* StandInArt::find(const std::string& name) {
  std::call_once(loaded_, [this] { load(); });
  auto it = table_.find(name);
  return it == table_.end() ? nullptr : &it->second;
}

// Glyph 0 stands for no icon: both callers test for it.
unsigned long StandInArt::glyphOf(const std::string& icon) {
  auto it = codePoints_.find(icon);
  return it == codePoints_.end() ? 0 : PinnedFont::shared().iconGlyph(it->second);
}

bool StandInArt::drawable(const std::string& name) {
  const Art* art = find(name);
  return art && (art->icon.empty() || glyphOf(art->icon) != 0);
}

bool StandInArt::draw(cairo_t* cr, const std::string& name, const Rect& rect,
                      const std::optional<Color>& tint) {
  const Art* art = find(name);
  if (!art) return false;
  const double shorter = std::min(rect.width(), rect.height());
  cairo_save(cr);
  // cairo_fill and cairo_stroke both use up the current path, so fill and outline each build it
  // anew through this lambda.
  auto shapePath = [&] {
    switch (art->shape) {
      case Shape::Rect:
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        break;
      case Shape::Round:
        CairoShapes::roundedRect(cr, rect, art->radius);
        break;
      case Shape::Capsule:
        CairoShapes::roundedRect(cr, rect, shorter / 2);
        break;
      case Shape::Circle:
        // The circle is centred along the longer side: in a 40 × 20 box at the origin it spans x
        // from 10 to 30.
        CairoShapes::oval(cr,
                          {rect.midX() - shorter / 2, rect.midY() - shorter / 2, shorter, shorter});
        break;
      case Shape::Oval:
        CairoShapes::oval(cr, rect);
        break;
      case Shape::Bubble: {
        // A rounded box with a tail under its middle, pointing at what it speaks for.
        const double tail = std::min(6.0, rect.height() / 4);
        // The body gives up the tail's height: a box 20 high has a tail of min(6, 5) = 5 and a
        // body of 15.
        CairoShapes::roundedRect(cr, {rect.minX(), rect.minY(), rect.width(), rect.height() - tail},
                                 art->radius);
        // The tail is a closed triangle of its own, starting on the body's lower edge and twice as
        // wide as it is high.
        cairo_move_to(cr, rect.midX() - tail, rect.maxY() - tail);
        cairo_line_to(cr, rect.midX(), rect.maxY());
        cairo_line_to(cr, rect.midX() + tail, rect.maxY() - tail);
        cairo_close_path(cr);
        break;
      }
    }
  };
  // A template takes the tint: its icon, or its shape when it has none.
  const bool tinted = tint.has_value();
  if (art->fill) {
    shapePath();
    CairoShapes::setColor(cr, tinted && art->icon.empty() ? *tint : *art->fill);
    cairo_fill(cr);
  }
  if (art->border) {
    // A box less than 2 units across gets a thinner line, so the stroke is never wider than half
    // the shorter side.
    const double line = std::min(1.0, shorter / 2);
    cairo_set_line_width(cr, line);
    shapePath();
    CairoShapes::setColor(cr, tinted && art->icon.empty() ? *tint : *art->border);
    cairo_stroke(cr);
  }
  if (!art->icon.empty()) {
    cairo_font_face_t* face = PinnedFont::shared().iconFace();
    const unsigned long glyph = glyphOf(art->icon);
    // Without the face or the glyph only the icon is left out; the shape and badge are still
    // drawn.
    if (face && glyph != 0) {
      // The icons fill their em square, which sits on the baseline.
      const double size = shorter * art->scale;
      // A glyph is placed by its left end on the baseline. In a 40 × 20 box at the origin with
      // scale 0.5 the size is 10, placed at (15, 15), so the em square covers y from 5 to 15 and
      // is centred.
      cairo_glyph_t placed{glyph, rect.midX() - size / 2, rect.midY() + size / 2};
      PinnedFont::applyOptions(cr);
      cairo_set_font_face(cr, face);
      cairo_set_font_size(cr, size);
      // The tint reaches an icon only when there is no fill behind it; on a filled shape the icon
      // keeps its ink.
      CairoShapes::setColor(cr, tinted && !art->fill ? *tint : art->ink);
      cairo_show_glyphs(cr, &placed, 1);
    }
  }
  if (art->badge) {
    // The dot sits in the top right corner, over whatever was drawn before: 5 across for a 40 × 20
    // box, and at least 4 however small the box is.
    const double dot = std::max(4.0, shorter / 4);
    CairoShapes::oval(cr, {rect.maxX() - dot, rect.minY(), dot, dot});
    CairoShapes::setColor(cr, *art->badge);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  return true;
}

}  // namespace platform
