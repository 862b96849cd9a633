#pragma once

#include <memory>

#include "platform/media/CaptureDevice.h"
#include "platform/media/FormatDescription.h"
#include "platform/net/Error.h"

namespace platform {

// A device as a source of a capture session. Making one fails (nothing, with an error) when the
// device is gone, when the user has refused its kind of media, or when the device refuses (a
// test's MediaControls). When the user has not been asked yet, the phone asks now, and the
// session sees black frames or hears silence from the device until the user allows it.
class CaptureDeviceInput {
 public:
  static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const CaptureDevicePtr& device,
                                                                   Error* error = nullptr);
  const CaptureDevicePtr& device() const { return device_; }
  MediaType mediaType() const { return device_->mediaType(); }

  // The format of this input's video frames of `size`: one description per input and size, so
  // a new camera brings a new description.
  FormatDescriptionPtr videoFormat(FrameSize size);
  FormatDescriptionPtr audioFormat();

  explicit CaptureDeviceInput(CaptureDevicePtr device);

 private:
  CaptureDevicePtr device_;
  std::mutex mutex_;
  FormatDescriptionPtr videoFormat_;
  FormatDescriptionPtr audioFormat_;
};

using CaptureDeviceInputPtr = std::shared_ptr<CaptureDeviceInput>;

}  // namespace platform
