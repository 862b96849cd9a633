#pragma once

#include <string>

namespace platform {

// The kinds of media a capture device, input, output or connection carries.
enum class MediaType { Video, Audio, Metadata };

// Where a camera faces.
enum class DevicePosition { Unspecified, Back, Front };

enum class FocusMode { Locked, AutoFocus, ContinuousAutoFocus };
enum class ExposureMode { Locked, AutoExpose, ContinuousAutoExposure };

// The quality a capture session asks of its camera: the size of the frames it delivers.
enum class SessionPreset { High, Medium, Low, Vga640x480, Hd1280x720 };

struct FrameSize {
  int width = 0;
  int height = 0;
  bool operator==(const FrameSize&) const = default;
};

// The camera frames of a preset. A camera's sensor lies on its side: frames are wider than tall
// and are shown turned a quarter to the right on an upright phone.
FrameSize frameSizeOfPreset(SessionPreset preset);

// The codes a metadata output can be asked for.
enum class MetadataObjectType {
  QRCode,
  EAN8,
  EAN13,
  Code39,
  Code39Mod43,
  Code93,
  Code128,
  UPCE,
  PDF417,
  Aztec,
  DataMatrix,
  ITF14,
};

std::string toString(MetadataObjectType type);

// A rectangle in a camera frame's unit square: (0, 0) is the frame's top left, (1, 1) its
// bottom right, whatever its size in pixels.
struct NormalizedRect {
  double x = 0;
  double y = 0;
  double width = 1;
  double height = 1;
  bool operator==(const NormalizedRect&) const = default;
};

}  // namespace platform
