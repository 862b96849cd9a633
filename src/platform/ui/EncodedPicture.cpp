#include "platform/ui/EncodedPicture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/base/Log.h"
#include "platform/media/PictureDecoder.h"

namespace platform {

EncodedPicture::EncodedPicture(std::shared_ptr<const std::string> bytes)
    : length_(bytes ? bytes->size() : 0), held_(std::move(bytes)) {}

EncodedPicture::EncodedPicture(std::filesystem::path file, std::size_t length,
                               std::shared_ptr<const std::string> held)
    : file_(std::move(file)), length_(length), held_(std::move(held)) {}

std::shared_ptr<const std::string> EncodedPicture::bytes() const {
  {
    std::lock_guard lock(mutex_);
    if (held_ || !file_) return held_ ? held_ : std::make_shared<const std::string>();
  }
  std::ifstream in(*file_, std::ios::binary);
  auto read = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>());
  if (read->empty()) Log::warning("image cache: " + file_->string() + " cannot be read");
  return read;
}

bool EncodedPicture::held() const {
  std::lock_guard lock(mutex_);
  return held_ != nullptr;
}

void EncodedPicture::letGo() {
  if (!file_) return;
  std::lock_guard lock(mutex_);
  held_.reset();
}

std::optional<PictureSize> EncodedPicture::sizeOfFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  void* mapped = MAP_FAILED;
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    mapped =
        ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  if (mapped == MAP_FAILED) return std::nullopt;
  const auto length = static_cast<std::size_t>(status.st_size);
  const auto size =
      PictureDecoder::sizeOfData(std::string_view(static_cast<const char*>(mapped), length));
  ::munmap(mapped, length);
  return size;
}

}  // namespace platform
