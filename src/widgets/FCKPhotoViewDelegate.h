#pragma once

#include "widgets/FCKPhoto.h"

class FCKPhotoView;

// The data source of the photo viewer: how many photos, and for each page its full photo and,
// optionally, the thumbnail photo it grows out of.
class FCKPhotoViewDelegate {
 public:
  virtual ~FCKPhotoViewDelegate() = default;
  virtual long numberPhotosForPhotoView(FCKPhotoView& photoView) = 0;
  virtual FCKPhotoPtr photoForIndex(FCKPhotoView& photoView, long index) = 0;
  virtual FCKPhotoPtr thumbPhotoForIndex(FCKPhotoView&, long) { return nullptr; }
  // For data sources that want to hear of it; the viewer does not send it.
  virtual void didDisplayPhotoAtIndex(FCKPhotoView&, long) {}
};
