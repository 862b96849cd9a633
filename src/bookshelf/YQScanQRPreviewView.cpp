/*
 * Shows the camera picture with four translucent black bands above it. The picture layer sits at
 * the bottom and follows the view's size at each layout, while the bands get their frames only
 * from setupMask, which reads the current bounds and so has to run after layout.
 */
#include "bookshelf/YQScanQRPreviewView.h"

#include "platform/ui/Color.h"

namespace {
std::shared_ptr<platform::ShapeLayer> maskBand() {
  auto band = std::make_shared<platform::ShapeLayer>();
  band->setBackgroundColor(platform::Color::black().withAlpha(0.6));
  return band;
}
}  // namespace

YQScanQRPreviewView::YQScanQRPreviewView()
    : previewLayer_(platform::CaptureVideoPreviewLayer::layerWithSession(nullptr)),
      topLayer_(maskBand()),
      leftLayer_(maskBand()),
      bottomLayer_(maskBand()),
      rightLayer_(maskBand()) {
  // The picture is the view's own backing: under everything else, as large as the view.
  layer().insertSublayer(previewLayer_, 0);
  layer().addSublayer(topLayer_);
  layer().addSublayer(leftLayer_);
  layer().addSublayer(bottomLayer_);
  layer().addSublayer(rightLayer_);
}

void YQScanQRPreviewView::setSession(platform::CaptureSessionPtr session) {
  previewLayer_->setSession(std::move(session));
}

void YQScanQRPreviewView::layoutSubviews() { previewLayer_->setFrame(bounds()); }

// The bands meet without overlapping, as an overlap would look darker. A 200 by 200 window at (60,
// 164) in a 320 by 568 view gives 164 above, 204 below and 60 on either side.
void YQScanQRPreviewView::setupMask(const platform::Rect& window) {
  const auto b = bounds().size;
  const double x = window.origin.x, y = window.origin.y;
  const double w = window.size.width, h = window.size.height;
  topLayer_->setFrame({{0, 0}, {b.width, y}});
  leftLayer_->setFrame({{0, y}, {x, h}});
  bottomLayer_->setFrame({{0, y + h}, {b.width, b.height - (y + h)}});
  rightLayer_->setFrame({{x + w, y}, {b.width - (x + w), h}});
}
