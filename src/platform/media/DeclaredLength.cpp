#include "platform/media/DeclaredLength.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/base/Numbers.h"

namespace platform {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Reads `N` bytes at `offset`; nothing when they are not all there.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> readAt(std::FILE* file, std::int64_t offset,
                                                   std::int64_t available) {
  if (offset < 0 || offset + static_cast<std::int64_t>(N) > available) return std::nullopt;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return std::nullopt;
  std::array<unsigned char, N> bytes{};
  if (std::fread(bytes.data(), 1, N, file) != N) return std::nullopt;
  return bytes;
}

// A WAV's "data" chunk against the bytes present. A size of 0 or 0xFFFFFFFF is what writers
// leave while they do not know it yet: no length is announced then.
bool wavCutShort(std::FILE* file, std::int64_t available) {
  const auto riff = readAt<12>(file, 0, available);
  if (!riff || std::string(riff->begin(), riff->begin() + 4) != "RIFF") return false;
  std::int64_t at = 12;
  for (;;) {
    const auto chunk = readAt<8>(file, at, available);
    if (!chunk) return false;
    const std::uint32_t size = Numbers::littleEndian(chunk->data() + 4, 4);
    if (std::string(chunk->begin(), chunk->begin() + 4) == "data") {
      if (size == 0 || size == 0xFFFFFFFFU) return false;
      return at + 8 + static_cast<std::int64_t>(size) > available;
    }
    at += 8 + static_cast<std::int64_t>(size) + (size & 1);
  }
}

// The length in bytes of the MPEG audio frame whose header this is, or 0 when it is none (or
// a free-format frame, whose length no header tells).
std::int64_t mpegFrameLength(const std::array<unsigned char, 4>& h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
  const int version = (h[1] >> 3) & 3;  // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
  const int layer = (h[1] >> 1) & 3;    // 1 layer III, 2 layer II, 3 layer I
  const int bitrateIndex = (h[2] >> 4) & 15;
  const int rateIndex = (h[2] >> 2) & 3;
  const int padding = (h[2] >> 1) & 1;
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return 0;
  }
  static constexpr int kBitrates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1, I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1, II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1, III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2, I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2, II/III
  };
  static constexpr int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const bool mpeg1 = version == 3;
  const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
  const std::int64_t bitrate = kBitrates[table][bitrateIndex] * 1000LL;
  const std::int64_t rate = kRates[version][rateIndex];
  if (layer == 3) return (12 * bitrate / rate + padding) * 4;
  if (layer == 1 && !mpeg1) return 72 * bitrate / rate + padding;
  return 144 * bitrate / rate + padding;
}

// Walks an MP3's frames from the first one: cut short when a frame's header is there but the
// frame does not fit in the bytes present. Whatever is not a frame (tags at the end) ends the
// walk.
bool mp3CutShort(std::FILE* file, std::int64_t available) {
  std::int64_t at = 0;
  if (const auto id3 = readAt<10>(file, 0, available);
      id3 && (*id3)[0] == 'I' && (*id3)[1] == 'D' && (*id3)[2] == '3') {
    const std::int64_t size = ((*id3)[6] & 0x7F) << 21 | ((*id3)[7] & 0x7F) << 14 |
                              ((*id3)[8] & 0x7F) << 7 | ((*id3)[9] & 0x7F);
    at = 10 + size + (((*id3)[5] & 0x10) ? 10 : 0);
  }
  // The first frame: the first header whose frame is followed by another header, or by the end.
  constexpr std::int64_t kSearch = 64 * 1024;
  std::int64_t length = 0;
  bool found = false;
  for (const std::int64_t end = at + kSearch; !found && at < end; ++at) {
    const auto header = readAt<4>(file, at, available);
    if (!header) return false;
    length = mpegFrameLength(*header);
    if (length == 0) continue;
    const auto next = readAt<4>(file, at + length, available);
    found = at + length >= available || (next && mpegFrameLength(*next) > 0);
    if (found) break;
  }
  if (!found) return false;
  for (;;) {
    if (at + length > available) return true;
    if (at + length == available) return false;
    at += length;
    const auto header = readAt<4>(file, at, available);
    if (!header) return false;  // fewer than 4 bytes after the last frame: not a frame
    length = mpegFrameLength(*header);
    if (length == 0) return false;
  }
}

}  // namespace

bool DeclaredLength::isCutShort(const std::string& path, std::int64_t available,
                                const std::string& format) {
  if (format != "wav" && format != "mp3") return false;
  File file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  return format == "wav" ? wavCutShort(file.get(), available) : mp3CutShort(file.get(), available);
}

}  // namespace platform
