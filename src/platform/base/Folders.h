#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The application's folders. Everything the application writes lives under one home folder
// chosen at start (a fresh temporary one per test); resources are read-only.
class Folders {
 public:
  static void setHome(const std::filesystem::path& home);
  static std::filesystem::path home();
  static std::filesystem::path documents();
  static std::filesystem::path caches();
  static std::filesystem::path temporary();
  static std::filesystem::path preferences();

  // Marks a file or folder as one the device's backup leaves out (an extended attribute);
  // false, with the reason in `error`, when the file system refuses.
  static bool setExcludedFromBackup(const std::filesystem::path& path,
                                    std::string* error = nullptr);
  static bool isExcludedFromBackup(const std::filesystem::path& path);

  // The resource folder: SYW_RESOURCES when set, else "resources" beside or above the program,
  // else the source tree's; setResources() overrides it.
  static void setResources(const std::filesystem::path& resources);
  static std::filesystem::path resources();
  static std::filesystem::path resource(const std::string& name);
  // The folder of the running program (empty when the system does not say).
  static std::filesystem::path programFolder();

  // A new empty home folder under the system's temporary folder (for tests).
  static std::filesystem::path makeTemporaryHome(const std::string& prefix = "syw-test");
};

}  // namespace platform
