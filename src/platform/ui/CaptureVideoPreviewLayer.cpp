#include "platform/ui/CaptureVideoPreviewLayer.h"

#include <algorithm>

namespace platform {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    CaptureSessionPtr session) {
  auto layer = std::make_shared<CaptureVideoPreviewLayer>();
  layer->setSession(std::move(session));
  return layer;
}

Rect CaptureVideoPreviewLayer::pictureRect() const {
  const auto frame = frameSizeOfPreset(session_ ? session_->sessionPreset() : SessionPreset::High);
  // Upright, the picture is as wide as the frame is tall.
  const double width = frame.height;
  const double height = frame.width;
  const auto box = bounds();
  if (gravity_ == VideoGravity::Resize || box.size.width <= 0 || box.size.height <= 0) {
    return box;
  }
  const double sx = box.size.width / width;
  const double sy = box.size.height / height;
  const double scale =
      gravity_ == VideoGravity::ResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
  const Size size{width * scale, height * scale};
  return {{(box.size.width - size.width) / 2, (box.size.height - size.height) / 2}, size};
}

NormalizedRect CaptureVideoPreviewLayer::metadataOutputRectOfInterestForRect(
    const Rect& rect) const {
  const auto picture = pictureRect();
  if (picture.size.width <= 0 || picture.size.height <= 0) return {};
  // Upright (u, v) in the picture's unit square is (v, 1 − u) in the frame's.
  const double left = (rect.origin.x - picture.origin.x) / picture.size.width;
  const double top = (rect.origin.y - picture.origin.y) / picture.size.height;
  const double width = rect.size.width / picture.size.width;
  const double height = rect.size.height / picture.size.height;
  return {top, 1 - (left + width), height, width};
}

Rect CaptureVideoPreviewLayer::rectForMetadataOutputRectOfInterest(
    const NormalizedRect& rect) const {
  const auto picture = pictureRect();
  const double left = 1 - (rect.y + rect.height);
  return {{picture.origin.x + left * picture.size.width,
           picture.origin.y + rect.x * picture.size.height},
          {rect.height * picture.size.width, rect.width * picture.size.height}};
}

void CaptureVideoPreviewLayer::describe(std::vector<std::string>& facts) const {
  Layer::describe(facts);
  if (!session_) {
    facts.push_back("no session");
    return;
  }
  // The preview runs only while a camera there gives it frames: a session without one (the
  // camera taken away, or none to be had) shows nothing running.
  for (const auto& input : session_->inputs()) {
    const auto& device = input->device();
    if (!device->hasMediaType(MediaType::Video) || !device->isConnected()) continue;
    facts.push_back(session_->isRunning() ? "running" : "stopped");
    facts.push_back(std::string("camera=") +
                    (device->position() == DevicePosition::Front ? "front" : "back") + ":" +
                    device->sceneDescription());
    return;
  }
  facts.push_back("stopped");
  facts.push_back("no camera");
}

}  // namespace platform
