// Downloaded media bytes, as the players probe them: whole, and while they are still arriving
// (cut at a point the input chooses). A file that probes as playable has a finite, positive
// length or is an endless stream.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHome.h"
#include "platform/media/MediaProbe.h"

namespace {

void check(const platform::MediaInfo& info) {
  if (!info.playable) return;
  if (std::isnan(info.duration) || info.duration <= 0) std::abort();
  if (info.tracks.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose how much of the rest has arrived.
  const std::size_t cut = (static_cast<std::size_t>(data[0]) << 8 | data[1]);
  const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto file = fuzz::home() / "fuzz.media";
  fuzz::writeFile(file, bytes);
  check(platform::MediaProbe::probeFile(file.string()));
  const auto total = static_cast<std::int64_t>(bytes.size());
  const auto available = std::min<std::int64_t>(total, static_cast<std::int64_t>(cut));
  check(platform::MediaProbe::probePartial(file.string(), available, total).info);
  check(platform::MediaProbe::probePartial(file.string(), available, -1).info);
  return 0;
}
