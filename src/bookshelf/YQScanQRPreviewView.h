#pragma once

#include <memory>

#include "platform/media/CaptureSession.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

// The live camera picture under a dark mask of four bands that leave the scan window clear.
class YQScanQRPreviewView : public platform::View {
 public:
  YQScanQRPreviewView();

  // The camera picture fills the view; the session is the picture layer's.
  const platform::CaptureSessionPtr& session() const { return previewLayer_->session(); }
  void setSession(platform::CaptureSessionPtr session);
  const std::shared_ptr<platform::CaptureVideoPreviewLayer>& previewLayer() const {
    return previewLayer_;
  }

  // Lays the bands around `window` (in this view's coordinates).
  void setupMask(const platform::Rect& window);

  const std::shared_ptr<platform::ShapeLayer>& topLayer() const { return topLayer_; }
  const std::shared_ptr<platform::ShapeLayer>& leftLayer() const { return leftLayer_; }
  const std::shared_ptr<platform::ShapeLayer>& bottomLayer() const { return bottomLayer_; }
  const std::shared_ptr<platform::ShapeLayer>& rightLayer() const { return rightLayer_; }

  void layoutSubviews() override;
  std::string className() const override { return "YQScanQRPreviewView"; }

 private:
  std::shared_ptr<platform::CaptureVideoPreviewLayer> previewLayer_;
  std::shared_ptr<platform::ShapeLayer> topLayer_;
  std::shared_ptr<platform::ShapeLayer> leftLayer_;
  std::shared_ptr<platform::ShapeLayer> bottomLayer_;
  std::shared_ptr<platform::ShapeLayer> rightLayer_;
};
