/*
 * Stores uploaded PNG pictures on disk and makes the addresses they are fetched by. savePicture()
 * checks the header, reads the pixel size from it and writes the file under a random name. The
 * address holds a placeholder for the host, which SampleService::dispatch replaces in its answers.
 */
#include "server/MediaFolder.h"

#include <fstream>

#include "server/ServiceCrypto.h"
#include "server/ServiceError.h"

namespace sywservice {

namespace fs = std::filesystem;

namespace {
constexpr const char* kUploads = "uploads";
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
}  // namespace

MediaFolder::MediaFolder(fs::path folder) : folder_(std::move(folder)) {
  // An output stream creates no folders, so this one has to exist before the first savePicture().
  fs::create_directories(folder_ / kUploads);
}

std::string MediaFolder::address(const std::string& name) {
  return std::string(kServicePlaceholder) + "/media/" + name;
}

std::string MediaFolder::savePicture(const std::string& part, const std::string& bytes) {
  if (bytes.size() < kPngSignature.size() || bytes.compare(0, 8, kPngSignature) != 0) {
    throw ServiceError::badInput(part, "must be a PNG picture");
  }
  // The picture's size goes into its address ("w" and "h"), as the screens read it there.
  const auto big = [&](std::size_t at) {
    // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended where char
    // is signed. The bytes 00 00 01 2C give 300.
    return (static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3]));
  };
  // After the 8 signature bytes come a 4-byte length, "IHDR" at 12, the width at 16 and the height
  // at 20, which ends at byte 24.
  if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) {
    throw ServiceError::badInput(part, "must be a PNG picture");
  }
  const std::string size = "?w=" + std::to_string(big(16)) + "&h=" + std::to_string(big(20));
  const std::string name = std::string(kUploads) + "/" + ServiceCrypto::randomHex(12) + ".png";
  std::ofstream out(folder_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ServiceError(500, "ServerError", "the picture could not be kept");
  return address(name) + size;
}

}  // namespace sywservice
