// Lyrics files, read from the service for the audio screen: every line, every time tag.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHome.h"
#include "player/YQLRCLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto& loader = YQLRCLoader::sharedLoader();
  for (const auto& line : loader.lrcFromText(text)) {
    if (!std::isfinite(line->seconds()) || !line->lrcString) std::abort();
  }
  if (!std::isfinite(loader.timeForString(text))) std::abort();
  // The same bytes as a file on disk.
  const auto file = fuzz::home() / "fuzz.lrc";
  fuzz::writeFile(file, text);
  (void)loader.lrcFromURL(file.string());
  return 0;
}
