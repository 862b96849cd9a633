/*
 * Maps presets to frame sizes in pixels and code types to printable names, with a fallback for
 * values outside the enumerators.
 */
#include "platform/media/CaptureTypes.h"

namespace platform {

FrameSize frameSizeOfPreset(SessionPreset preset) {
  switch (preset) {
    case SessionPreset::High:
    case SessionPreset::Hd1280x720:
      return {1280, 720};
    case SessionPreset::Medium:
      return {480, 360};
    case SessionPreset::Low:
      return {192, 144};
    case SessionPreset::Vga640x480:
      return {640, 480};
  }
  // Reached only by a value that is no enumerator; it gets the size of High rather than an empty
  // frame.
  return {1280, 720};
}

// Names such as "QR" and "EAN-13" are also keys that CodePicture::draw matches exactly, so a
// spelling changed only here is refused there.
std::string toString(MetadataObjectType type) {
  switch (type) {
    case MetadataObjectType::QRCode:
      return "QR";
    case MetadataObjectType::EAN8:
      return "EAN-8";
    case MetadataObjectType::EAN13:
      return "EAN-13";
    case MetadataObjectType::Code39:
      return "Code 39";
    case MetadataObjectType::Code39Mod43:
      return "Code 39 mod 43";
    case MetadataObjectType::Code93:
      return "Code 93";
    case MetadataObjectType::Code128:
      return "Code 128";
    case MetadataObjectType::UPCE:
      return "UPC-E";
    case MetadataObjectType::PDF417:
      return "PDF417";
    case MetadataObjectType::Aztec:
      return "Aztec";
    case MetadataObjectType::DataMatrix:
      return "Data Matrix";
    case MetadataObjectType::ITF14:
      return "ITF-14";
  }
  return "?";
}

}  // namespace platform
