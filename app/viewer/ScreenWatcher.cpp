#include "app/viewer/ScreenWatcher.h"

#include "app/viewer/ViewerFeed.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/draw/PngEncoder.h"
#include "platform/driver/ScreenDriver.h"

ScreenWatcher::ScreenWatcher(std::shared_ptr<ViewerFeed> feed, double scale)
    : feed_(std::move(feed)), scale_(scale) {}

ScreenWatcher::~ScreenWatcher() { stop(); }

void ScreenWatcher::start() {
  watching_ = true;
  platform::MainQueue::shared().setIdleHook([this] { look(); });
}

void ScreenWatcher::stop() {
  if (!watching_) return;
  watching_ = false;
  platform::MainQueue::shared().setIdleHook(nullptr);
  if (putOff_) putOff_->invalidate();
  putOff_.reset();
}

void ScreenWatcher::look() {
  auto& queue = platform::MainQueue::shared();
  const double wait = lastDrawAt_ + 1 / kPerSecond - queue.now();
  if (wait <= 0) {
    if (putOff_) putOff_->invalidate();
    putOff_.reset();
    draw();
    return;
  }
  // The timer's own turn of the queue brings the next look.
  if (!putOff_) putOff_ = queue.after(wait, [this] { putOff_.reset(); });
}

void ScreenWatcher::draw() {
  lastDrawAt_ = platform::MainQueue::shared().now();
  ++draws_;
  // Laid out first, as the phone does before it draws a frame.
  platform::ScreenDriver::attached().layout();
  auto picture = renderer_.drawScreen(scale_);
  if (picture.width == lastWidth_ && picture.pixels == lastPixels_) return;
  auto png = platform::PngEncoder::encode(picture, kPngLevel);
  if (!png) {
    platform::Log::warning("viewer: the screen's picture could not be encoded");
    return;
  }
  lastWidth_ = picture.width;
  lastPixels_ = std::move(picture.pixels);
  feed_->publishPicture(std::move(*png), picture.width, picture.height,
                        platform::ScreenDriver::attached().dump());
}
