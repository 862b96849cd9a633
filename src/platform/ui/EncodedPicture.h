#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/media/DecodedImage.h"

namespace platform {

// A picture's encoded bytes from outside: held in memory, or kept in a file (the image loader's
// disk cache) and read from it each time they are asked for, so that a picture shown need not
// keep its bytes in memory. Thread-safe: a renderer asks for the bytes on its readers' threads
// while the image loader lets them go on the main thread.
class EncodedPicture {
 public:
  // Bytes held, with no file behind them.
  explicit EncodedPicture(std::shared_ptr<const std::string> bytes);
  // The `length` bytes kept in `file`, held in memory too while `held` is given.
  EncodedPicture(std::filesystem::path file, std::size_t length,
                 std::shared_ptr<const std::string> held = nullptr);

  // The bytes: those held, else the file's, read now and not kept (none when it is gone). The
  // bytes read back from files that all readers hold at once are within a budget (16 MiB, one
  // picture larger than that alone): a reader waits here for its turn.
  std::shared_ptr<const std::string> bytes() const;
  std::size_t length() const { return length_; }
  // Whether the bytes are held in memory.
  bool held() const;
  // Lets the bytes held go where a file keeps them: they are read from it when next asked for.
  void letGo();

  // The size of the picture in `file` from its header alone, as PictureDecoder::sizeOfData
  // reads it: the file is mapped, and only the pages the header lies in are read. Nothing for
  // no picture, or one refused for what its header claims.
  static std::optional<PictureSize> sizeOfFile(const std::filesystem::path& file);

 private:
  const std::optional<std::filesystem::path> file_;
  const std::size_t length_;
  mutable std::mutex mutex_;
  std::shared_ptr<const std::string> held_;
};

}  // namespace platform
