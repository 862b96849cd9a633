#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"

namespace fuzz {

// A temporary folder removed when the run ends.
struct TemporaryHome {
  std::filesystem::path path;
  ~TemporaryHome() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

// One home folder for the whole run (files the readers open live there) and a quiet log.
inline const std::filesystem::path& home() {
  static const TemporaryHome made = [] {
    auto path = platform::Folders::makeTemporaryHome("syw-fuzz");
    platform::Folders::setHome(path);
    platform::Log::setSink([](platform::LogLevel, const std::string&) {});
    return TemporaryHome{path};
  }();
  return made.path;
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace fuzz
