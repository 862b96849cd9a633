/*
 * Translates engine symbols and codes through fixed tables and walks sentences, words, syllables
 * and phones into report lines. Both reports leave out pause words; the Chinese one prints
 * durations, the English one word scores. Null sentences are skipped, but word, syllable and phone
 * pointers must not be null, which the parser keeps by appending only records it has opened.
 */
#include "coursetest/ISEResultTools.h"

#include <map>

#include "coursetest/ISEResultFormat.h"

namespace {

// Built on the first call and shared afterwards; the language guarantees a single initialisation
// even with several threads.
const std::map<std::string, std::string>& phoneSymbols() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t = {
        {"aa", "ɑ:"}, {"oo", "ɔ"},  {"ae", "æ"},  {"ah", "ʌ"},  {"ao", "ɔ:"}, {"aw", "aʊ"},
        {"ax", "ə"},  {"ay", "aɪ"}, {"eh", "e"},  {"er", "ə:"}, {"ey", "eɪ"}, {"ih", "ɪ"},
        {"iy", "i:"}, {"ow", "əʊ"}, {"oy", "ɔɪ"}, {"uh", "ʊ"},  {"uw", "ʊ:"}, {"ch", "tʃ"},
        {"dh", "ð"},  {"hh", "h"},  {"jh", "dʒ"}, {"ng", "ŋ"},  {"sh", "ʃ"},  {"th", "θ"},
        {"zh", "ʒ"},  {"y", "j"},   {"ar", "eə"}, {"ir", "iə"}, {"ur", "ʊə"},
    };
    // These symbols are their own phonetic form.
    for (const char* same : {"d", "k", "l", "m", "n", "b", "f", "g", "p", "r", "s", "t", "v", "w",
                             "z", "tr", "dr", "ts", "dz"}) {
      t.emplace(same, same);
    }
    return t;
  }();
  return table;
}

const std::map<std::int32_t, std::string>& readingFaults() {
  static const std::map<std::int32_t, std::string> table = {
      {0, "正常"}, {16, "漏读"}, {32, "增读"}, {64, "回读"}, {128, "替换"}};
  return table;
}

const std::map<std::string, std::string>& pauseMarks() {
  static const std::map<std::string, std::string> table = {
      {"sil", "静音"}, {"silv", "静音"}, {"fil", "噪音"}};
  return table;
}

// Expects text already passed through translateContentInfo: a raw "sil" does not match, its
// translation does. A missing text is no pause.
bool isPause(const std::optional<std::string>& translated) {
  return translated == "噪音" || translated == "静音";
}

}  // namespace

std::optional<std::string> ISEResultTools::toStdSymbol(const std::optional<std::string>& symbol) {
  if (!symbol) return std::nullopt;
  auto it = phoneSymbols().find(*symbol);
  return it == phoneSymbols().end() ? *symbol : it->second;
}

// The code must match an entry exactly. A sum such as 16 + 32 = 48 finds nothing and prints as
// "(null)" in the reports.
std::optional<std::string> ISEResultTools::translateDpMessageInfo(std::int32_t code) {
  auto it = readingFaults().find(code);
  if (it == readingFaults().end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ISEResultTools::translateContentInfo(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto it = pauseMarks().find(*text);
  return it == pauseMarks().end() ? *text : it->second;
}

std::optional<std::string> ISEResultTools::formatDetailsForLanguageCN(const Sentences& sentences) {
  using iseformat::text;
  // A missing list gives none, which the report shows as "(null)"; an empty list gives an empty
  // text.
  if (!sentences) return std::nullopt;
  std::string report;
  for (const auto& sentence : *sentences) {
    if (!sentence || !sentence->words) continue;
    for (const auto& word : *sentence->words) {
      const auto content = translateContentInfo(word->content);
      if (isPause(content)) continue;
      report += "\n词语[" + text(content) + "] " + text(word->symbol) + "  时长：" +
                std::to_string(word->time_len);
      // A word without a syllable list also skips the closing line break below, unlike in the
      // English report.
      if (!word->sylls) continue;
      for (const auto& syll : *word->sylls) {
        const auto syllContent = translateContentInfo(syll->content);
        // A pause syllable is dropped together with its phones, while a pause phone inside a
        // spoken syllable is printed.
        if (isPause(syllContent)) continue;
        report += "\n└音节[" + text(syllContent) + "] " + text(syll->symbol) + "  时长：" +
                  std::to_string(syll->time_len);
        if (!syll->phones) continue;
        for (const auto& phone : *syll->phones) {
          report += "\n\t└音素[" + text(translateContentInfo(phone->content)) + "] 时长：" +
                    std::to_string(phone->time_len) + " 朗读：" +
                    text(translateDpMessageInfo(phone->dp_message));
        }
      }
      report += "\n";
    }
  }
  return report;
}

std::optional<std::string> ISEResultTools::formatDetailsForLanguageEN(const Sentences& sentences) {
  using iseformat::text;
  if (!sentences) return std::nullopt;
  std::string report;
  for (const auto& sentence : *sentences) {
    // Here a sentence whose own content is a pause mark is dropped whole; the Chinese report looks
    // only at its words.
    if (!sentence || isPause(translateContentInfo(sentence->content)) || !sentence->words) {
      continue;
    }
    for (const auto& word : *sentence->words) {
      const auto content = translateContentInfo(word->content);
      if (isPause(content)) continue;
      report += "\n单词[" + text(content) + "] 朗读：" +
                text(translateDpMessageInfo(word->dp_message)) + "  得分：" +
                iseformat::decimal(word->total_score);
      if (word->sylls) {
        for (const auto& syll : *word->sylls) {
          // Syllables are not tested for a pause here: content "sil" passes getStdSymbol unchanged
          // and prints as 静音. A syllable without content prints empty brackets, since getStdSymbol
          // then gives an empty text, not none.
          report += "\n└音节[" + text(translateContentInfo(syll->getStdSymbol())) + "] ";
          if (!syll->phones) continue;
          for (const auto& phone : *syll->phones) {
            report += "\n\t└音素[" + text(translateContentInfo(phone->getStdSymbol())) +
                      "] 朗读：" + text(translateDpMessageInfo(phone->dp_message));
          }
        }
      }
      report += "\n";
    }
  }
  return report;
}
