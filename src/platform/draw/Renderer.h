#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/draw/ControlInk.h"
#include "platform/draw/RgbaPicture.h"
#include "platform/ui/View.h"

struct _cairo;
struct _cairo_surface;

namespace platform {

class ContentPainter;
class PictureCache;
class VideoFrames;

// Draws view trees into pictures with cairo, at `scale` pixels a point (the display's scale
// for what a phone shows): a view and its subviews, or the whole screen. Pictures are decoded
// into the program's one picture cache (or the one given); a renderer keeps the video readers
// of what it shows open from one picture to the next, so keep one for a series of pictures. Use it
// on one thread at a time.
class Renderer {
 public:
  Renderer();
  explicit Renderer(PictureCache& pictures);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Whether pictures not yet read are read in the background and drawn once they are (what
  // watches the screen draws again then), those of the screen drawn last first and those it no
  // longer shows not at all, so that no picture holds a drawing; else the screen is drawn with
  // every picture it shows, those not yet read read first side by side at this thread's
  // priority while it waits for them, and for no other screen's (PictureCache::waitForReads).
  void setReadsPicturesInBackground(bool background);
  // While the screen is drawn with its pictures: when to stop waiting for those being read (the
  // program ends); they are drawn as nothing then. Never, by default.
  void setGivesUpOnPicturesWhen(std::function<bool()> givenUp);

  // Every shown window, lowest level first (alert windows on top), over black.
  RgbaPicture drawScreen(double scale);
  // The same into `picture`, whose memory serves again: a series of pictures of one size
  // allocates once. False (and an empty picture) when it cannot draw.
  bool drawScreen(double scale, RgbaPicture& picture);
  // The same handed to `use` row by row, straight from the renderer's surface (no picture of
  // the whole screen is made beside it); false, and `use` not called, when it cannot draw.
  bool drawScreen(double scale,
                  const std::function<void(int width, int height, const RgbaRowWriter&)>& use);
  // The view with its subviews, its bounds' size at `scale`, over transparency.
  RgbaPicture drawView(const View& view, double scale);
  // Draws `view` (a button or a text field) without one part of its ink from now on (its title
  // or text, or its image), all else still drawn; none when null.
  void setShownWithout(const View* view, ControlInk ink);
  // Whether the last picture shows a playing video or a running camera (its next one differs
  // though no view changed).
  bool showsMotion() const;
  // How many video and camera readers the renderer keeps open (those the last picture showed).
  std::size_t openVideoReaders() const;

 private:
  // Draws on the renderer's surface, cleared; false when cairo cannot.
  bool paint(int width, int height, double scale, const std::function<void(_cairo*)>& draw);
  // paint(), then the surface's pixels to `picture` as straight RGBA.
  bool drawInto(int width, int height, double scale, const std::function<void(_cairo*)>& draw,
                RgbaPicture& picture);
  // Every shown window over black, on the surface.
  bool paintScreen(double scale);
  bool paintScreenOnce(double scale);
  // Row `y` of the surface as straight RGBA.
  void straightRow(int y, uint8_t* out) const;
  // The whole surface as straight RGBA.
  void copySurface(RgbaPicture& picture) const;

  _cairo_surface* surface_ = nullptr;
  PictureCache& pictures_;
  std::function<bool()> givesUpOnPictures_;
  std::unique_ptr<VideoFrames> frames_;
  std::unique_ptr<ContentPainter> content_;
};

}  // namespace platform
