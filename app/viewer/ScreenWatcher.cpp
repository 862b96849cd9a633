#include "app/viewer/ScreenWatcher.h"

#include <utility>

#include "app/viewer/ViewerFeed.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"
#include "platform/draw/PngEncoder.h"
#include "platform/driver/ScreenDriver.h"

ScreenWatcher::ScreenWatcher(std::shared_ptr<ViewerFeed> feed, double scale)
    : feed_(std::move(feed)), scale_(scale) {
  // A picture that takes long to read (a hostile avatar) holds neither the page nor the
  // commands: it is drawn when it is ready.
  renderer_.setReadsPicturesInBackground(true);
}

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
  if (!moving_ && platform::ScreenChanges::count() == drawnChanges_) return;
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
  auto& queue = platform::MainQueue::shared();
  lastDrawAt_ = queue.now();
  ++draws_;
  // Laid out first, as the phone does before it draws a frame; what the layout itself marks is
  // in this picture.
  platform::ScreenDriver::attached().layout();
  drawnChanges_ = platform::ScreenChanges::count();
  if (!renderer_.drawScreen(scale_, drawn_)) {
    platform::Log::warning("viewer: the screen could not be drawn");
    moving_ = false;
    return;
  }
  // A playing video changes with no view marking it: it is looked at again after an interval.
  moving_ = renderer_.showsMotion();
  if (moving_ && !putOff_) putOff_ = queue.after(1 / kPerSecond, [this] { putOff_.reset(); });
  if (drawn_ == shown_) return;
  auto png = platform::PngEncoder::encode(drawn_, kPngLevel);
  if (!png) {
    platform::Log::warning("viewer: the screen's picture could not be encoded");
    return;
  }
  std::swap(drawn_, shown_);
  feed_->publishPicture(std::move(*png), shown_.width, shown_.height,
                        platform::ScreenDriver::attached().dump());
}
