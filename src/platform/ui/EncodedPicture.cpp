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
#include "platform/media/PictureReadBudget.h"

namespace platform {

namespace {

// The bytes read back from their files that all readers hold at once: a reader waits its turn
// here before it reads a picture's bytes, so that readers waiting for their turn to decode hold
// none (on a bookshelf of 17 MB photos, four readers each held a cover's bytes while one
// decoded). One picture's bytes larger than this are read alone.
constexpr std::int64_t kReadBackBytes = std::int64_t{16} << 20;

PictureReadBudget& readBackBudget() {
  // Lives for the whole process: bytes still held at the end may give their share back.
  static auto* budget = new PictureReadBudget(kReadBackBytes);
  return *budget;
}

// Bytes read back from a file, with their share of the budget.
struct ReadBack {
  PictureReadBudget::Share share;
  std::string bytes;
};

}  // namespace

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
  auto read = std::make_shared<ReadBack>(
      ReadBack{readBackBudget().take(static_cast<std::int64_t>(length_)), {}});
  std::ifstream in(*file_, std::ios::binary);
  read->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (read->bytes.empty()) Log::warning("image cache: " + file_->string() + " cannot be read");
  return std::shared_ptr<const std::string>(read, &read->bytes);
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
