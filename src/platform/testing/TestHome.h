#pragma once

#include <filesystem>

namespace platform::testing {

// A fresh world for one test: its own home folder (settings, database and files), a manual
// main-queue clock at 0, no observers left from earlier tests, the configuration reloaded and
// the debug log off, no windows and the default screen size. Removes the folder when it goes.
class TestHome {
 public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Simulates a restart: the settings store is read again from its file.
  void restart();

 private:
  static void resetScreens();
  std::filesystem::path path_;
};

}  // namespace platform::testing
