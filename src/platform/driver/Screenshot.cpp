#include "platform/driver/Screenshot.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/MainQueue.h"
#include "platform/draw/PngEncoder.h"
#include "platform/draw/Renderer.h"
#include "platform/ui/Display.h"

namespace platform {

namespace {

// The fastest compression with one filter: a screen of flat colour stays small (the course
// map 89 KB against 65 KB at the default level, which took about 40 ms more to write).
constexpr int kCompression = 1;

}  // namespace

std::optional<std::string> Screenshot::png(std::string& error) {
  // One renderer for the program's screenshots: it keeps its video readers between pictures.
  // Its pictures are waited for, except by a program that ends.
  static Renderer& renderer = []() -> Renderer& {
    static Renderer made;
    made.setGivesUpOnPicturesWhen([] { return MainQueue::shared().stopRequested(); });
    return made;
  }();
  std::optional<std::string> bytes;
  renderer.drawScreen(Display::main().scale(),
                      [&](int width, int height, const RgbaRowWriter& row) {
                        bytes = PngEncoder::encode(width, height, row, kCompression);
                      });
  if (!bytes) error = "the screen could not be drawn as PNG";
  return bytes;
}

bool Screenshot::write(const std::filesystem::path& file, std::string& error) {
  // PNG bytes under another kind's name would be a file that lies about what it holds.
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".png") {
    error = file.string() + " is not written: screenshots are PNG pictures (name the file .png)";
    return false;
  }
  auto bytes = png(error);
  return bytes && writeBytes(file, *bytes, error);
}

bool Screenshot::writeBytes(const std::filesystem::path& file, const std::string& bytes,
                            std::string& error) {
  auto partial = file;
  partial += ".part-" + std::to_string(::getpid());
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    error = file.string() + " cannot be written: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  int savedErrno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!closed && written) savedErrno = errno;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(partial, ec);
    error = file.string() + " cannot be written: " + std::strerror(savedErrno);
    return false;
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    error = file.string() + " cannot be written: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace platform
