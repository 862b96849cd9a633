// Code reading on raw camera frames: two bytes of width (little-endian), two bytes choosing the
// code types asked for (one bit each), then BGRA pixels, as many whole rows as there are.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/CodeReader.h"

namespace {
const platform::MetadataObjectType kTypes[] = {
    platform::MetadataObjectType::QRCode,      platform::MetadataObjectType::EAN8,
    platform::MetadataObjectType::EAN13,       platform::MetadataObjectType::Code39,
    platform::MetadataObjectType::Code39Mod43, platform::MetadataObjectType::Code93,
    platform::MetadataObjectType::Code128,     platform::MetadataObjectType::UPCE,
    platform::MetadataObjectType::PDF417,      platform::MetadataObjectType::Aztec,
    platform::MetadataObjectType::DataMatrix,  platform::MetadataObjectType::ITF14,
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int width = data[0] | (data[1] << 8);
  const unsigned chosen = data[2] | (data[3] << 8);
  if (width == 0) return 0;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const int height = static_cast<int>((size - 4) / rowBytes);
  if (height == 0) return 0;
  std::vector<platform::MetadataObjectType> types;
  for (std::size_t i = 0; i < sizeof kTypes / sizeof kTypes[0]; ++i) {
    if (chosen & (1u << i)) types.push_back(kTypes[i]);
  }
  // The pixels in a buffer of their own size, so that a read past them shows.
  const std::vector<std::uint8_t> pixels(data + 4, data + 4 + rowBytes * height);
  for (const auto& object : platform::CodeReader::read(
           pixels.data(), width, height, static_cast<int>(rowBytes), {0, 0, 1, 1}, types)) {
    if (object.stringValue.empty()) __builtin_trap();
  }
  return 0;
}
