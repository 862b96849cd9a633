#pragma once

#include <cairo.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/draw/PictureCache.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

// Draws images by content mode: decoded pictures from the cache (at the size they are drawn),
// colour images as their colour, template images in the tint colour, the application's own
// pictures known by their size only as their stand-in art (StandInArt), an image of nothing
// as nothing, and whatever else has no pixels to show (a picture the readers refuse, a name
// with no art) as a quiet placeholder: a light box and its border.
class PicturePainter {
 public:
  // Draws one screen's pictures (PictureCache::openScreen).
  explicit PicturePainter(PictureCache& cache) : cache_(cache), screen_(cache.openScreen()) {}
  ~PicturePainter() { cache_.closeScreen(screen_); }
  PicturePainter(const PicturePainter&) = delete;
  PicturePainter& operator=(const PicturePainter&) = delete;

  PictureCache::ScreenId screen() const { return screen_; }
  // A new drawing of the screen: the pictures asked for from now on are those it shows, read as
  // `reading` says while they are not kept.
  void beginDrawing(PictureCache::Reading reading) { cache_.beginDrawing(screen_, reading); }
  // Whether a picture not yet read is asked for (PictureCache::surfaceSoon), drawn as nothing
  // until it is kept, rather than read while drawing.
  void setReadsInBackground(bool background) { background_ = background; }
  bool readsInBackground() const { return background_; }
  // How many pictures were drawn as nothing while read in the background, since the last
  // forgetPending().
  std::size_t pending() const { return pending_; }
  void forgetPending() { pending_ = 0; }

  // Where an image of `size` points lies in `box` under the content mode.
  static Rect placed(Size size, const Rect& box, ContentMode mode);
  // How an image whose own rendering mode is Automatic draws: as it is, or as a template (a
  // system button's and a bar item's image, as on the phone).
  enum class Automatic { Original, Template };
  // Draws `image` placed in `box`; `tint` colours a template image (and the placeholder).
  void draw(cairo_t* cr, const Image& image, const Rect& box, ContentMode mode,
            const std::optional<Color>& tint, Automatic automatic = Automatic::Original);
  // A decoded picture (a video frame) placed in `box`, stretched as the mode says.
  static void drawSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& box, ContentMode mode);
  static void placeholder(cairo_t* cr, const Rect& rect, const std::optional<Color>& tint);

 private:
  PictureCache& cache_;
  PictureCache::ScreenId screen_;
  bool background_ = false;
  std::size_t pending_ = 0;
};

}  // namespace platform
