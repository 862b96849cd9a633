#pragma once

#include <memory>

#include "platform/base/ScreenChanges.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PlayerView.h"

namespace platform {

// A layer that shows what a capture session's camera sees, upright: the camera's frames lie on
// their side and are shown turned a quarter to the right. Converts between the layer's
// coordinates and the unit square of the camera's frames in which a metadata output's
// rectangle of interest is given. Nothing is drawn; the dump names the camera and its scene.
class CaptureVideoPreviewLayer : public Layer {
 public:
  static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(CaptureSessionPtr session);

  const CaptureSessionPtr& session() const { return session_; }
  void setSession(CaptureSessionPtr session) {
    session_ = std::move(session);
    ScreenChanges::mark();
  }
  VideoGravity videoGravity() const { return gravity_; }
  void setVideoGravity(VideoGravity gravity) {
    gravity_ = gravity;
    ScreenChanges::mark();
  }

  // `rect` in the layer's coordinates as a rectangle of the camera frame's unit square.
  NormalizedRect metadataOutputRectOfInterestForRect(const Rect& rect) const;
  // The inverse: a rectangle of the frame's unit square in the layer's coordinates.
  Rect rectForMetadataOutputRectOfInterest(const NormalizedRect& rect) const;

  std::string className() const override { return "CaptureVideoPreviewLayer"; }
  void describe(std::vector<std::string>& facts) const override;
  // Where the upright picture lies in the layer's bounds under the gravity.
  Rect pictureRect() const;

 private:
  CaptureSessionPtr session_;
  VideoGravity gravity_ = VideoGravity::ResizeAspect;
};

}  // namespace platform
