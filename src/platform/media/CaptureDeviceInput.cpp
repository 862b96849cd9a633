/*
 * Decides whether a device may become a session's input, then hands out the format descriptions
 * for its buffers. The checks run in order: a device must be given, its permission must not be
 * refused, and it must be connected and willing.
 */
#include "platform/media/CaptureDeviceInput.h"

#include "platform/media/MediaError.h"

namespace platform {

namespace {
constexpr long kDeviceNotAvailable = -11814;
constexpr long kNotAuthorized = -11852;
}  // namespace

CaptureDeviceInput::CaptureDeviceInput(CaptureDevicePtr device) : device_(std::move(device)) {}

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(
    const CaptureDevicePtr& device, Error* error) {
  // Fills in the error only if the caller wants one; the null it returns converts to an empty
  // input pointer.
  auto fail = [error](long code, const std::string& description) {
    if (error) *error = Error(MediaError::kDomain, code, description);
    return nullptr;
  };
  if (!device) return fail(kDeviceNotAvailable, "no capture device");
  switch (CaptureDevice::authorizationStatusForMediaType(device->mediaType())) {
    case AuthorizationStatus::Authorized:
      break;
    case AuthorizationStatus::NotDetermined:
      // The phone asks the user itself the first time a device is opened; until the user
      // allows it the session sees black frames or hears silence from it.
      CaptureDevice::requestAccessForMediaType(device->mediaType(), [](bool) {});
      break;
    case AuthorizationStatus::Denied:
    case AuthorizationStatus::Restricted:
      return fail(kNotAuthorized, "the application may not use " + device->localizedName());
  }
  {
    // Both flags are read under the device's own mutex, which this class reaches as a friend.
    std::lock_guard lock(device->mutex_);
    if (!device->connected_ || device->refusesInput_) {
      return fail(kDeviceNotAvailable, device->localizedName() + " cannot be opened");
    }
  }
  return std::make_shared<CaptureDeviceInput>(device);
}

FormatDescriptionPtr CaptureDeviceInput::videoFormat(FrameSize size) {
  std::lock_guard lock(mutex_);
  // Only the latest size is remembered: going from 1920 × 1080 to 1280 × 720 and back makes three
  // descriptions, while repeated calls with one size share the same one.
  if (!videoFormat_ || !(videoFormat_->dimensions() == size)) {
    videoFormat_ = FormatDescription::video(size.width, size.height);
  }
  return videoFormat_;
}

FormatDescriptionPtr CaptureDeviceInput::audioFormat() {
  std::lock_guard lock(mutex_);
  if (!audioFormat_) audioFormat_ = FormatDescription::audio(44100, 2);
  return audioFormat_;
}

}  // namespace platform
