/*
 * Draws one code into a white RGB picture: the format name picks a zxing writer, whose bit matrix
 * is copied in at the box's corner.
 */
#include "platform/media/CodePicture.h"

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace platform {

std::vector<std::uint8_t> CodePicture::draw(int width, int height, const std::string& format,
                                            const std::string& text, Box box) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("empty picture");
  static const std::map<std::string, ZXing::BarcodeFormat> formats = {
      {"QR", ZXing::BarcodeFormat::QRCode},      {"EAN-13", ZXing::BarcodeFormat::EAN13},
      {"EAN-8", ZXing::BarcodeFormat::EAN8},     {"Code 39", ZXing::BarcodeFormat::Code39},
      {"Code 93", ZXing::BarcodeFormat::Code93}, {"Code 128", ZXing::BarcodeFormat::Code128}};
  const auto found = formats.find(format);
  if (found == formats.end()) throw std::invalid_argument("no code format " + format);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 255);
  ZXing::MultiFormatWriter writer(found->second);
  writer.setMargin(found->second == ZXing::BarcodeFormat::QRCode ? 4 : 10);
  ZXing::BitMatrix matrix;
  try {
    matrix = writer.encode(text, box.width, box.height);
  } catch (const std::exception& error) {
    // A standard exception from the writer becomes invalid_argument, so callers handle one type
    // for a bad size, format or text.
    throw std::invalid_argument(format + " cannot hold \"" + text + "\": " + error.what());
  }
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      const int px = box.left + x;
      const int py = box.top + y;
      // What falls outside the picture is clipped, so a box may hang over an edge: with left = -5,
      // matrix columns 0 to 4 are skipped.
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const std::uint8_t value = matrix.get(x, y) ? 0 : 255;
      // In a picture 100 wide, pixel (3, 2) starts at byte (2 * 100 + 3) * 3 = 609; the cast makes
      // the product size_t, not int.
      std::fill_n(&rgb[(static_cast<std::size_t>(py) * width + px) * 3], 3, value);
    }
  }
  return rgb;
}

}  // namespace platform
