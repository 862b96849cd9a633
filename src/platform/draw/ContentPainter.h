#pragma once

#include <cairo.h>

#include "platform/draw/ControlInk.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/PicturePainter.h"
#include "platform/ui/View.h"

namespace platform {

class Layer;
class PlayerView;
class VideoFrames;

// Draws what a view shows itself, inside its bounds and before its subviews: texts, pictures,
// the look of controls and bars as the phone draws them, video frames and camera previews, and
// then the operations its draw step recorded. One painter per kind of view, in a table; a view
// of a kind it does not know shows its background and subviews only.
class ContentPainter {
 public:
  ContentPainter(PictureCache& pictures, VideoFrames& frames);
  ~ContentPainter();
  ContentPainter(const ContentPainter&) = delete;
  ContentPainter& operator=(const ContentPainter&) = delete;

  // The view's content with its top left at the current origin.
  void paint(cairo_t* cr, const View& view);
  // What goes over the subviews (a table row's separator and accessory mark).
  void paintOver(cairo_t* cr, const View& view);
  // What a layer of a kind of its own shows (a camera preview).
  void paintLayer(cairo_t* cr, const Layer& layer);

  PicturePainter& pictures() { return pictures_; }
  // Draws `view` (a button or a text field) without one part of its ink, all else as it is (its
  // fill, background picture, border, the other part), so that each part can be judged against
  // what lies under it; none when null.
  void setShownWithout(const View* view, ControlInk ink) {
    withoutInk_ = view;
    inkLeftOut_ = ink;
  }

 private:
  void paintPlayer(cairo_t* cr, const PlayerView& view);

  PicturePainter pictures_;
  VideoFrames& frames_;
  const View* withoutInk_ = nullptr;
  ControlInk inkLeftOut_ = ControlInk::Title;
};

}  // namespace platform
