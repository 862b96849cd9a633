#include "platform/media/CodeReader.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Our code types and zxing's formats, one to one where both have the type. Read on capture
// queues, which may still run while the program ends: the table is never destroyed.
const std::vector<std::pair<MetadataObjectType, ZXing::BarcodeFormat>>& formats() {
  using T = MetadataObjectType;
  using F = ZXing::BarcodeFormat;
  static const auto* table = new std::vector<std::pair<T, F>>{
      {T::QRCode, F::QRCode},         {T::EAN8, F::EAN8},
      {T::EAN13, F::EAN13},           {T::Code39, F::Code39},
      {T::Code39Mod43, F::Code39},    {T::Code93, F::Code93},
      {T::Code128, F::Code128},       {T::UPCE, F::UPCE},
      {T::PDF417, F::PDF417},         {T::Aztec, F::Aztec},
      {T::DataMatrix, F::DataMatrix}, {T::ITF14, F::ITF},
  };
  return *table;
}

bool wants(const std::vector<MetadataObjectType>& types, MetadataObjectType type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

std::vector<MetadataObject> CodeReader::read(const std::uint8_t* pixels, int width, int height,
                                             int bytesPerRow, const NormalizedRect& area,
                                             const std::vector<MetadataObjectType>& types) {
  std::vector<MetadataObject> objects;
  if (!pixels || width <= 0 || height <= 0 || types.empty()) return objects;
  // The area in whole pixels, kept inside the frame.
  const double x0 = std::clamp(area.x, 0.0, 1.0);
  const double y0 = std::clamp(area.y, 0.0, 1.0);
  const double x1 = std::clamp(area.x + area.width, 0.0, 1.0);
  const double y1 = std::clamp(area.y + area.height, 0.0, 1.0);
  const int left = static_cast<int>(std::floor(x0 * width));
  const int top = static_cast<int>(std::floor(y0 * height));
  const int cropWidth = static_cast<int>(std::ceil(x1 * width)) - left;
  const int cropHeight = static_cast<int>(std::ceil(y1 * height)) - top;
  if (cropWidth <= 0 || cropHeight <= 0) return objects;

  ZXing::BarcodeFormats wanted;
  for (const auto& [type, format] : formats()) {
    if (wants(types, type)) wanted |= format;
  }
  if (wanted.empty()) return objects;
  ZXing::DecodeHints hints;
  hints.setFormats(wanted);
  hints.setTryRotate(true);  // the frame lies on its side; codes stand any way up in it
  // One code a frame, as the scanner takes it: reading several made zxing-cpp 1.4 compare
  // bar-code results in a way its own checks refuse.
  hints.setMaxNumberOfSymbols(1);
  const ZXing::ImageView image(pixels, width, height, ZXing::ImageFormat::BGRX, bytesPerRow);
  std::optional<ZXing::Result> read;
  try {
    read = ZXing::ReadBarcode(image.cropped(left, top, cropWidth, cropHeight), hints);
  } catch (const std::exception&) {
    // zxing-cpp's readers throw on some frames (out_of_range in the Aztec reader on noise): a
    // frame the reader cannot read holds no code.
    return objects;
  }
  for (const auto& result : {*read}) {
    if (!result.isValid() || result.text().empty()) continue;
    MetadataObject object;
    bool known = false;
    for (const auto& [type, format] : formats()) {
      if (format == result.format() && wants(types, type)) {
        object.type = type;
        known = true;
        break;
      }
    }
    if (!known) continue;
    object.stringValue = result.text();
    int minX = width, minY = height, maxX = 0, maxY = 0;
    for (const auto& corner : result.position()) {
      minX = std::min(minX, corner.x + left);
      minY = std::min(minY, corner.y + top);
      maxX = std::max(maxX, corner.x + left);
      maxY = std::max(maxY, corner.y + top);
    }
    object.bounds = {static_cast<double>(minX) / width, static_cast<double>(minY) / height,
                     static_cast<double>(std::max(0, maxX - minX)) / width,
                     static_cast<double>(std::max(0, maxY - minY)) / height};
    objects.push_back(std::move(object));
  }
  return objects;
}

}  // namespace platform
