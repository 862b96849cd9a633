#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"

namespace fuzz {

// One home folder for the whole run (files the readers open live there) and a quiet log.
inline const std::filesystem::path& home() {
  static const std::filesystem::path path = [] {
    auto made = platform::Folders::makeTemporaryHome("syw-fuzz");
    platform::Folders::setHome(made);
    platform::Log::setSink([](platform::LogLevel, const std::string&) {});
    return made;
  }();
  return path;
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace fuzz
