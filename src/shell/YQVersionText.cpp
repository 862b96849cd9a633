#include "shell/YQVersionText.h"

#include <cctype>

#include "foundation/YQGlobalConfig.h"

std::string YQVersionText::stripLetters(const std::string& version) {
  auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  std::size_t begin = 0;
  std::size_t end = version.size();
  while (begin < end && isLetter(version[begin])) ++begin;
  while (end > begin && isLetter(version[end - 1])) --end;
  return version.substr(begin, end - begin);
}

std::string YQVersionText::appLocalVersion() {
  return stripLetters(YQGlobalConfig::currentVersion());
}
