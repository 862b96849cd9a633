// The settings file, read at every start: each key through every typed reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHome.h"
#include "platform/base/UserDefaults.h"

// Writes the input to a file under the temporary home, opens it as settings and discards what the
// readers return, so a run fails only by a fault on the way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz::home() / "Library" / "fuzz-settings.json";
  fuzz::writeFile(file, std::string(reinterpret_cast<const char*>(data), size));
  platform::UserDefaults defaults(file);
  auto all = defaults.objectForKey("syw.appCrashCount");
  // Each key goes through all six readers whatever type its stored value has.
  for (const char* key : {"syw.appCrashCount", "com.syw.appLatestVersion", "YQUserModel", "when",
                          "syw.lastcheckupdate", "a", ""}) {
    (void)defaults.stringForKey(key);
    (void)defaults.boolForKey(key);
    (void)defaults.integerForKey(key);
    (void)defaults.doubleForKey(key);
    (void)defaults.dateForKey(key);
    (void)defaults.dataForKey(key);
  }
  (void)all;
  return 0;
}
