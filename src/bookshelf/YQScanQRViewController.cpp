/*
 * Runs the camera and the sweeping line while the screen is shown. viewDidLoad builds the views
 * and an empty session; each viewDidAppear checks the camera permission and, once granted, sets
 * the session up and queues its start on the main queue; viewDidDisappear stops both. Because that
 * start comes late, `shown_` tells it whether the screen is still there to scan for. Codes are
 * delivered on `sessionQueue_`, which refocusing shares, so the device is kept behind a mutex.
 */
#include "bookshelf/YQScanQRViewController.h"

#include "foundation/YQAccessAlert.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

using platform::MetadataObjectType;

// Built at the first call and kept for the program's life, so the returned reference stays valid.
const std::vector<MetadataObjectType>& YQScanQRViewController::codeTypes() {
  static const std::vector<MetadataObjectType> types = {
      MetadataObjectType::QRCode, MetadataObjectType::EAN8,   MetadataObjectType::EAN13,
      MetadataObjectType::Code39, MetadataObjectType::Code93, MetadataObjectType::Code39Mod43,
      MetadataObjectType::Code128};
  return types;
}

YQScanQRViewController::YQScanQRViewController() = default;

// The notification centre knows this observer by its raw address, so it must be removed before the
// object goes.
YQScanQRViewController::~YQScanQRViewController() {
  if (timer_) timer_->invalidate();
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Returns its own shared pointer, so the device stays alive for the caller after the lock is
// released and another one is stored.
platform::CaptureDevicePtr YQScanQRViewController::captureDevice() const {
  std::lock_guard lock(deviceMutex_);
  return captureDevice_;
}

// The pointer shares ownership with the screen but points at its delegate base, so no second owner
// is made for the same object.
std::shared_ptr<platform::CaptureMetadataOutputObjectsDelegate>
YQScanQRViewController::metadataDelegate() {
  return std::shared_ptr<platform::CaptureMetadataOutputObjectsDelegate>(shared_from_this(), this);
}

void YQScanQRViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("二维码/条码");
  sessionQueue_ = std::make_shared<platform::SerialQueue>(kSessionQueueLabel);
  qrPreviewView_ = std::make_shared<YQScanQRPreviewView>();
  captureSession_ = std::make_shared<platform::CaptureSession>();
  qrPreviewView_->setSession(captureSession_);
  setupViews();
  setupNotification();
}

void YQScanQRViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // Set before the access check, because the start that it leads to tests this flag.
  shown_ = true;
  // The window's frame comes from layout, so the mask is laid here and not in viewDidLoad, and
  // again at each appearance.
  qrPreviewView_->setupMask(frameView_->frame());
  checkCaptureAccess();
}

void YQScanQRViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  // Cleared before stopping, so a start still waiting on the main queue finds it false and leaves
  // the camera off.
  shown_ = false;
  stopScaning();
}

void YQScanQRViewController::setupViews() {
  auto root = view();
  root->setBackgroundColor(platform::Color::black());
  root->addSubview(qrPreviewView_);
  qrPreviewView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });

  auto frameImage = platform::Image::named("scan-qr-frame");
  frameView_ = std::make_shared<platform::ImageView>(frameImage);
  root->addSubview(frameView_);
  auto lineImage = platform::Image::named("scan-qr-line");
  lineView_ = std::make_shared<platform::ImageView>(lineImage);
  frameView_->addSubview(lineView_);

  descLabel_ = std::make_shared<platform::Label>(kDescription);
  descLabel_->setFont(platform::Font::system(18));
  descLabel_->setTextColor(platform::Color::white());
  descLabel_->setNumberOfLines(2);
  descLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  root->addSubview(descLabel_);

  auto guide = topLayoutGuide();
  // A missing image gives a zero size here instead of a null access; the same holds for the line
  // below.
  const auto frameSize = frameImage ? frameImage->size() : platform::Size{};
  frameView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.size().equalTo(frameSize);
    make.top().equalTo(guide->bottomAnchor()).offset(100);
    make.centerX().equalTo(root);
  });
  const auto lineSize = lineImage ? lineImage->size() : platform::Size{};
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.size().equalTo(lineSize);
    make.top().equalTo(frameView_).offset(20);
    make.centerX().equalTo(frameView_);
  });
  descLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(frameView_->bottomAnchor()).offset(12);
    make.left().equalTo(frameView_);
    make.right().equalTo(frameView_);
  });
}

void YQScanQRViewController::setupNotification() {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // Any camera's change counts: no device is chosen yet when this starts.
  platform::NotificationCenter::defaultCenter().addObserver(
      platform::CaptureDevice::kSubjectAreaDidChangeNotification, this,
      [this, weak](const platform::Notification&) {
        // `this` is touched only after the lock succeeds, and `alive` keeps the screen from being
        // destroyed during the call.
        if (auto alive = weak.lock()) subjectAreaDidChange();
      });
}

void YQScanQRViewController::checkCaptureAccess() {
  auto& permissions = platform::Permissions::shared();
  switch (permissions.camera()) {
    case platform::AuthorizationStatus::NotDetermined: {
      std::weak_ptr<platform::ViewController> weak = weak_from_this();
      permissions.requestCamera([weak](bool granted) {
        // A refusal given just now ends quietly; the alert belongs to the Denied case, checked at
        // the next appearance.
        if (!granted) return;
        // The answer comes on another thread; the set-up changes views.
        platform::MainQueue::shared().async([weak] {
          if (auto self = std::static_pointer_cast<YQScanQRViewController>(weak.lock())) {
            self->setupCaptureSession();
          }
        });
      });
      break;
    }
    // No alert here: a restricted camera is not something the user can switch on in the settings.
    case platform::AuthorizationStatus::Restricted:
      break;
    case platform::AuthorizationStatus::Denied: {
      auto alert = YQAccessAlert::make("请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
      present(alert, true);
      break;
    }
    case platform::AuthorizationStatus::Authorized:
      setupCaptureSession();
      break;
  }
}

// Runs at each appearance with access granted, so it may meet a session that is already set up;
// the canAdd tests skip what the session will not take.
void YQScanQRViewController::setupCaptureSession() {
  startCaptureAnimation();
  auto device = platform::CaptureDevice::defaultDeviceWithMediaType(platform::MediaType::Video);
  platform::Error error;
  // A missing camera and one that cannot be opened both leave `input` null and lead to the same
  // alert.
  auto input =
      device ? platform::CaptureDeviceInput::deviceInputWithDevice(device, &error) : nullptr;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  if (!input) {
    auto alert = platform::AlertController::make("相机初始化失败！", std::nullopt);
    alert->addAction(platform::AlertAction::make(
        "确定", platform::AlertActionStyle::Cancel, [weak](platform::AlertAction&) {
          if (auto self = std::static_pointer_cast<YQScanQRViewController>(weak.lock())) {
            self->stopCaptureAnimation();
          }
        }));
    present(alert, true);
  }
  if (input && captureSession_->canAddInput(input)) captureSession_->addInput(input);
  // One output for the screen's life: a session takes it once, so codes never come twice.
  if (!metadataOutput_) metadataOutput_ = std::make_shared<platform::CaptureMetadataOutput>();
  if (captureSession_->canAddOutput(metadataOutput_)) {
    captureSession_->addOutput(metadataOutput_);
    // The delegate is called on `sessionQueue_`, so a subclass has to go over to the main queue
    // before it touches views.
    metadataOutput_->setMetadataObjectsDelegate(metadataDelegate(), sessionQueue_);
    metadataOutput_->setMetadataObjectTypes(codeTypes());
  }
  {
    std::lock_guard lock(deviceMutex_);
    // May be null when there is no camera; focusWithMode checks for that.
    captureDevice_ = device;
  }
  platform::MainQueue::shared().async([weak] {
    auto self = std::static_pointer_cast<YQScanQRViewController>(weak.lock());
    if (!self) return;
    auto preview = self->qrPreviewView_->previewLayer();
    preview->setVideoGravity(platform::VideoGravity::ResizeAspectFill);
    preview->setFrame(self->view()->bounds());
    // Comes before the `shown_` test, so a screen that was left meanwhile does not keep its
    // spinner.
    self->stopCaptureAnimation();
    // A screen left before its camera was ready does not start it.
    if (!self->shown_) return;
    self->startScaning();
    // The preview layer turns the window's rectangle into the output's own coordinates, and this
    // waits 0.5 s after the start to ask it. Until the first time it is set, the window does not
    // limit what is read. The screen may be gone by then, hence the second lock.
    platform::MainQueue::shared().after(kRectOfInterestDelay, [weak] {
      auto later = std::static_pointer_cast<YQScanQRViewController>(weak.lock());
      if (!later || !later->metadataOutput_) return;
      later->metadataOutput_->setRectOfInterest(
          later->qrPreviewView_->previewLayer()->metadataOutputRectOfInterestForRect(
              later->frameView_->frame()));
    });
  });
}

void YQScanQRViewController::startCaptureAnimation() {
  // The pointer doubles as the running flag: a second start keeps the spinner there is, and
  // stopCaptureAnimation resets it so that the next start makes a new one.
  if (activityIndicatior_) return;
  activityIndicatior_ =
      std::make_shared<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::WhiteLarge);
  view()->addSubview(activityIndicatior_);
  activityIndicatior_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(frameView_); });
  activityIndicatior_->startAnimating();
}

void YQScanQRViewController::stopCaptureAnimation() {
  if (!activityIndicatior_) return;
  activityIndicatior_->stopAnimating();
  activityIndicatior_->removeFromSuperview();
  activityIndicatior_.reset();
}

void YQScanQRViewController::startScaning() {
  // No session exists before viewDidLoad, and this method is public.
  if (!captureSession_) return;
  captureSession_->startRunning();
  startTimer();
}

// Can be called twice, as when a subclass stops after a code and the screen then disappears;
// stopTimer returns early without a timer.
void YQScanQRViewController::stopScaning() {
  if (captureSession_) captureSession_->stopRunning();
  stopTimer();
}

void YQScanQRViewController::startTimer() {
  // A second timer would overwrite the pointer to the first, which could then no longer be
  // invalidated.
  if (timer_) return;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  timer_ = platform::Timer::scheduled(kLineInterval, true, [weak] {
    if (auto self = std::static_pointer_cast<YQScanQRViewController>(weak.lock())) {
      self->startScanAnimating();
    }
  });
  // Starts the first sweep now; otherwise the line would stand still for the first 1.6 s.
  timer_->fire();
}

void YQScanQRViewController::stopTimer() {
  if (!timer_) return;
  // Invalidated before the pointer is dropped, since letting go of it need not end a repeating
  // timer.
  timer_->invalidate();
  timer_.reset();
}

void YQScanQRViewController::startScanAnimating() {
  // Each sweep starts from the line's current frame, so the last one must have put it back. A
  // sweep takes 1.5 s and the timer fires every 1.6 s, which leaves 0.1 s for that; keep
  // kLineSweep below kLineInterval.
  const auto start = lineView_->frame();
  // The line starts 20 below the window's top, so 40 less than the height stops it 20 above the
  // bottom: in a window 260 high its top goes from 20 to 20 + 260 - 40 = 240.
  const double height = frameView_->frame().size.height;
  // The animation holds the image view alone, so it does not keep the screen alive.
  auto line = lineView_;
  platform::View::animate(
      kLineSweep,
      [line, start, height] {
        line->setFrame({{start.origin.x, start.origin.y + height - 40}, start.size});
      },
      [line, start](bool) { line->setFrame(start); });
}

// Goes back to continuous focus and exposure around a point a little above the middle. The false
// also turns change monitoring off, so no further change is reported until a call passes true.
void YQScanQRViewController::subjectAreaDidChange() {
  focusWithMode(platform::FocusMode::ContinuousAutoFocus,
                platform::ExposureMode::ContinuousAutoExposure, {0.5, 0.45}, false);
}

void YQScanQRViewController::focusWithMode(platform::FocusMode focusMode,
                                           platform::ExposureMode exposureMode,
                                           platform::CaptureDevice::UnitPoint point,
                                           bool monitorSubjectAreaChange) {
  auto device = captureDevice();
  if (!device || !sessionQueue_) return;
  // The closure holds the device and plain values, not the screen, so it can still finish after
  // the screen is gone.
  sessionQueue_->async([device, focusMode, exposureMode, point, monitorSubjectAreaChange] {
    platform::Error error;
    if (!device->lockForConfiguration(&error)) {
      platform::Log::error("Could not lock device for configuration: " +
                           error.localizedDescription());
      return;
    }
    // Focus and exposure are tested apart, so a camera that lacks one still gets the other. In
    // both, the point is set before the mode, so the mode takes effect with the new point.
    if (device->isFocusPointOfInterestSupported() && device->isFocusModeSupported(focusMode)) {
      device->setFocusPointOfInterest(point);
      device->setFocusMode(focusMode);
    }
    if (device->isExposurePointOfInterestSupported() &&
        device->isExposureModeSupported(exposureMode)) {
      device->setExposurePointOfInterest(point);
      device->setExposureMode(exposureMode);
    }
    device->setSubjectAreaChangeMonitoringEnabled(monitorSubjectAreaChange);
    // Nothing returns between the successful lock and this line, so each lock is matched by one
    // unlock; keep it that way when adding steps.
    device->unlockForConfiguration();
  });
}
