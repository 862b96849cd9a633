#include "platform/draw/PinnedFont.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_ADVANCES_H
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <string>

#include "platform/base/Log.h"
#include "platform/ui/FontAdvances.h"

namespace platform {

struct PinnedFont::Loaded {
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
};

namespace {

FT_Library library() {
  // Kept for the whole process, like the faces made from it.
  static FT_Library shared = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) return static_cast<FT_Library>(nullptr);
    return made;
  }();
  return shared;
}

}  // namespace

PinnedFont& PinnedFont::shared() {
  static PinnedFont* font = new PinnedFont();  // faces live as long as the process
  return *font;
}

PinnedFont::Loaded* PinnedFont::load(Slot slot) {
  if (tried_[slot]) return loaded_[slot];
  tried_[slot] = true;
  FT_Library lib = library();
  FT_Face face = nullptr;
  const bool bold = slot == kBold;
  const std::string path = slot == kIcons ? kIconFile : file(bold).string();
  if (!lib || FT_New_Face(lib, path.c_str(), slot == kIcons ? 0 : kFaceIndex, &face) != 0 ||
      !face) {
    Log::error(
        "draw: the font file " + path + " cannot be read (scripts/setup installs it); " +
        (slot == kIcons ? "the application's pictures are drawn as boxes" : "texts are not drawn"));
    return nullptr;
  }
  cairo_font_face_t* cairoFace =
      cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
    Log::error("draw: cairo cannot use the font file " + path);
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(face);
    return nullptr;
  }
  // Text is measured by the advances of the revision the table was written from.
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  if (slot != kIcons && (!head || head->Font_Revision != FontAdvances::revision(bold))) {
    Log::error("draw: the font file " + path + " is revision " +
               std::to_string(head ? head->Font_Revision / 65536.0 : 0) +
               ", the text model's advances are those of revision " +
               std::to_string(FontAdvances::revision(bold) / 65536.0) +
               ": texts are drawn where they do not fit (scripts/font-advances writes the table "
               "anew)");
  }
  loaded_[slot] = new Loaded{face, cairoFace};
  return loaded_[slot];
}

cairo_font_face_t* PinnedFont::face(bool bold) {
  std::lock_guard lock(mutex_);
  auto* loaded = load(bold ? kBold : kRegular);
  return loaded ? loaded->cairoFace : nullptr;
}

PinnedFont::Glyph PinnedFont::glyph(char32_t codePoint, bool bold) {
  std::lock_guard lock(mutex_);
  auto& known = glyphs_[bold ? 1 : 0];
  if (auto it = known.find(codePoint); it != known.end()) return it->second;
  auto* loaded = load(bold ? kBold : kRegular);
  // cairo takes the face's own lock while it renders; this reads the face between drawings,
  // which happen on one thread at a time.
  Glyph glyph;
  if (loaded) {
    FT_Face face = loaded->face;
    glyph.index = FT_Get_Char_Index(face, codePoint);
    // From the face's table of advances: loading the glyph's outline for it cost a first
    // picture a parse of every character's outline on top of the one cairo makes to draw it.
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) == 0 &&
        face->units_per_EM > 0) {
      glyph.advance = static_cast<double>(advance) / face->units_per_EM;
    }
  }
  known.emplace(codePoint, glyph);
  return glyph;
}

std::string PinnedFont::familyName(bool bold) {
  std::lock_guard lock(mutex_);
  auto* loaded = load(bold ? kBold : kRegular);
  return loaded && loaded->face->family_name ? loaded->face->family_name : "";
}

cairo_font_face_t* PinnedFont::iconFace() {
  std::lock_guard lock(mutex_);
  auto* loaded = load(kIcons);
  return loaded ? loaded->cairoFace : nullptr;
}

unsigned long PinnedFont::iconGlyph(char32_t codePoint) {
  std::lock_guard lock(mutex_);
  auto* loaded = load(kIcons);
  return loaded ? FT_Get_Char_Index(loaded->face, codePoint) : 0;
}

void PinnedFont::applyOptions(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

}  // namespace platform
