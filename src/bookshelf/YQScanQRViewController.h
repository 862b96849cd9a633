#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "bookshelf/YQScanQRPreviewView.h"
#include "platform/base/SerialQueue.h"
#include "platform/base/Timer.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureMetadataOutput.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The camera screen that reads QR codes and bar codes: the live picture under a dark mask with
// a clear scan window and a sweeping line. It scans while shown, and hands what it reads to
// `captureOutputDidOutputMetadataObjects` on its serial queue, which only a subclass fills.
class YQScanQRViewController : public platform::ViewController,
                               public platform::CaptureMetadataOutputObjectsDelegate {
 public:
  static constexpr const char* kSessionQueueLabel = "com.shuyawu.qrcode";
  static constexpr const char* kDescription = "将取景框对准书的二维码或条码，\n即可自动扫描";
  static constexpr double kLineInterval = 1.6;
  static constexpr double kLineSweep = 1.5;
  static constexpr double kRectOfInterestDelay = 0.5;
  // The codes asked of the camera, in this order.
  static const std::vector<platform::MetadataObjectType>& codeTypes();

  YQScanQRViewController();
  ~YQScanQRViewController() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The session and the line run together; a subclass stops both once it has taken a code.
  void startScaning();
  void stopScaning();
  // Reconfigures the camera on the session queue; a device that cannot be locked is only logged.
  void focusWithMode(platform::FocusMode focusMode, platform::ExposureMode exposureMode,
                     platform::CaptureDevice::UnitPoint point, bool monitorSubjectAreaChange);

  void captureOutputDidOutputMetadataObjects(platform::CaptureOutput&,
                                             const std::vector<platform::MetadataObject>&,
                                             platform::CaptureConnection&) override {}

  const platform::CaptureSessionPtr& captureSession() const { return captureSession_; }
  const std::shared_ptr<platform::SerialQueue>& sessionQueue() const { return sessionQueue_; }
  platform::CaptureDevicePtr captureDevice() const;
  const platform::CaptureMetadataOutputPtr& metadataOutput() const { return metadataOutput_; }
  const std::shared_ptr<YQScanQRPreviewView>& qrPreviewView() const { return qrPreviewView_; }
  const std::shared_ptr<platform::ImageView>& frameView() const { return frameView_; }
  const std::shared_ptr<platform::ImageView>& lineView() const { return lineView_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<platform::ActivityIndicator>& activityIndicatior() const {
    return activityIndicatior_;
  }
  const platform::TimerPtr& lineTimer() const { return timer_; }

 protected:
  void setupViews();
  void setupNotification();
  void checkCaptureAccess();
  void setupCaptureSession();
  void startCaptureAnimation();
  void stopCaptureAnimation();
  void startTimer();
  void stopTimer();
  void startScanAnimating();
  void subjectAreaDidChange();

 private:
  std::shared_ptr<platform::CaptureMetadataOutputObjectsDelegate> metadataDelegate();

  platform::CaptureSessionPtr captureSession_;
  std::shared_ptr<platform::SerialQueue> sessionQueue_;
  // Read on the session queue by refocusing.
  mutable std::mutex deviceMutex_;
  platform::CaptureDevicePtr captureDevice_;
  platform::CaptureMetadataOutputPtr metadataOutput_;
  std::shared_ptr<YQScanQRPreviewView> qrPreviewView_;
  std::shared_ptr<platform::ImageView> frameView_;
  std::shared_ptr<platform::ImageView> lineView_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::ActivityIndicator> activityIndicatior_;
  platform::TimerPtr timer_;
  bool shown_ = false;
};
