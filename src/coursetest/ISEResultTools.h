#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coursetest/ISEResultSentence.h"

// The words of the result document for people: phonetic symbols, reading faults, pause marks
// and the detail reports.
class ISEResultTools {
 public:
  using Sentences = std::optional<std::vector<std::shared_ptr<ISEResultSentence>>>;

  // The phonetic symbol of an engine phone symbol; other texts come back unchanged.
  static std::optional<std::string> toStdSymbol(const std::optional<std::string>& symbol);
  // "正常", "漏读", "增读", "回读", "替换"; none for any other code.
  static std::optional<std::string> translateDpMessageInfo(std::int32_t code);
  // "静音" or "噪音" for a pause mark, else the text unchanged.
  static std::optional<std::string> translateContentInfo(const std::optional<std::string>& text);
  static std::optional<std::string> formatDetailsForLanguageCN(const Sentences& sentences);
  static std::optional<std::string> formatDetailsForLanguageEN(const Sentences& sentences);
};
