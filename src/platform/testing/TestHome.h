#pragma once

#include <filesystem>

namespace platform::testing {

// A fresh world for one test: its own home folder (settings, database and files), a manual
// main-queue clock at 0, no observers left from earlier tests, the configuration reloaded and
// the debug log off, no windows and the default screen size. Removes the folder when it goes.
class TestHome {
 public:
  TestHome();
  // The home folder made inside `parent` (a memory-backed folder spares a long run its disk).
  explicit TestHome(const std::filesystem::path& parent);
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Simulates a restart: the settings store is read again from its file.
  void restart();

 private:
  static void resetScreens();
  // A new folder inside `parent`; in the temporary folder without one or when that fails.
  static std::filesystem::path madeIn(const std::filesystem::path& parent);
  std::filesystem::path path_;
};

}  // namespace platform::testing
