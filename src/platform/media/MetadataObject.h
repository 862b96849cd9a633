#pragma once

#include <string>

#include "platform/media/CaptureTypes.h"

namespace platform {

// A code read in a camera frame: its type, its text and where it lies in the frame.
struct MetadataObject {
  MetadataObjectType type = MetadataObjectType::QRCode;
  std::string stringValue;
  NormalizedRect bounds;
};

}  // namespace platform
