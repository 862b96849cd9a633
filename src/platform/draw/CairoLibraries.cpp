#include "platform/draw/CairoLibraries.h"

#include "platform/base/LibrariesOnDemand.h"

namespace platform {

LibrariesOnDemand& CairoLibraries::libraries() {
  // The file names carry the libraries' binary versions, stable for many years; cairo's
  // FreeType face functions are in cairo's own library. Kept for the whole process.
  static auto* loaded = new LibrariesOnDemand("cairo", {"libcairo.so.2", "libfreetype.so.6"});
  return *loaded;
}

}  // namespace platform
