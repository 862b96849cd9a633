#pragma once

#include <cairo.h>

#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace platform {

// The one font every text is drawn with: a font file of a Debian package that scripts/setup
// installs, opened by its path (never looked up among the machine's fonts, which differ from
// machine to machine), with hinting off and fixed antialiasing, so that a tree draws to the
// same bytes wherever the same packages are installed. Bold weights come from the bold file of
// the same family. The application's own pictures are drawn with glyphs of an icon font of
// another package (StandInArt). Opened on first use: a program that draws nothing never reads
// them.
class PinnedFont {
 public:
  static constexpr const char* kRegularFile =
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  static constexpr const char* kBoldFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
  // The simplified-Chinese face of the collections.
  static constexpr int kFaceIndex = 2;
  static constexpr const char* kFamily = "Noto Sans CJK SC";
  // Material Design icons (Apache-2.0), package fonts-material-design-icons-iconfont.
  static constexpr const char* kIconFile =
      "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
  // Where the baseline sits in a line of the text model (1.2 × the font size high): the font's
  // ascent (0.88 em) below half of the line's extra 0.2 em.
  static constexpr double kBaselineInLine = 0.98 / 1.2;

  static PinnedFont& shared();

  // The cairo face of the weight, or nullptr when the file cannot be read (logged once).
  cairo_font_face_t* face(bool bold);
  struct Glyph {
    unsigned long index = 0;  // 0: the missing-glyph box
    double advance = 0;       // the font's own advance, in ems
  };
  // The face's glyph for a character.
  Glyph glyph(char32_t codePoint, bool bold);
  // The family name the file's face reports ("" without the file).
  std::string familyName(bool bold);
  static std::filesystem::path file(bool bold) { return bold ? kBoldFile : kRegularFile; }
  // The icon font's face, and its glyph for a code point (0: none); nullptr / 0 without it.
  cairo_font_face_t* iconFace();
  unsigned long iconGlyph(char32_t codePoint);
  // Options every drawing uses: grey antialiasing, no hinting, unhinted metrics.
  static void applyOptions(cairo_t* cr);

 private:
  struct Loaded;
  PinnedFont() = default;
  enum Slot { kRegular, kBold, kIcons, kSlots };
  Loaded* load(Slot slot);

  std::mutex mutex_;
  Loaded* loaded_[kSlots] = {nullptr, nullptr, nullptr};
  bool tried_[kSlots] = {false, false, false};
  std::unordered_map<char32_t, Glyph> glyphs_[2];
};

}  // namespace platform
