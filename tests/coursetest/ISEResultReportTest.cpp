/*
 * Checks the text that evaluation results turn into: phonetic symbols, reading remarks, the detail
 * listings in Chinese and English, and the full reports. The small builder functions put together
 * a sentence, word, syllable and phone tree by hand, so no XML is involved. The listings and most
 * reports are compared as whole strings, which makes spaces, line breaks and the printed "(null)"
 * part of what must stay the same.
 */
#include <gtest/gtest.h>

#include "coursetest/ISEResultReadSentence.h"
#include "coursetest/ISEResultReadSyllable.h"
#include "coursetest/ISEResultReadWord.h"
#include "coursetest/ISEResultTools.h"

namespace ise_result_report_test {

namespace {

// Sets just the fields the listings print; the others keep their defaults.
std::shared_ptr<ISEResultPhone> phone(std::string content, int dp, int time = 0) {
  auto p = std::make_shared<ISEResultPhone>();
  p->content = std::move(content);
  p->dp_message = dp;
  p->time_len = time;
  return p;
}

// The content is optional because a syllable without content and one with text take different
// paths in getStdSymbol.
std::shared_ptr<ISEResultSyll> syll(std::optional<std::string> content, std::string symbol,
                                    int time, std::vector<std::shared_ptr<ISEResultPhone>> phones) {
  auto s = std::make_shared<ISEResultSyll>();
  s->content = std::move(content);
  s->symbol = std::move(symbol);
  s->time_len = time;
  s->phones = std::move(phones);
  return s;
}

// Passing no syllable list makes the listings print the word line alone.
std::shared_ptr<ISEResultWord> word(
    std::string content, std::string symbol, int time, int dp, float score,
    std::optional<std::vector<std::shared_ptr<ISEResultSyll>>> sylls) {
  auto w = std::make_shared<ISEResultWord>();
  w->content = std::move(content);
  w->symbol = std::move(symbol);
  w->time_len = time;
  w->dp_message = dp;
  w->total_score = score;
  w->sylls = std::move(sylls);
  return w;
}

// Wraps a single sentence into the list type that the formatters take. The sentence content
// matters too, since a sentence named "sil" is passed over.
ISEResultTools::Sentences sentences(std::string content,
                                    std::vector<std::shared_ptr<ISEResultWord>> words) {
  auto s = std::make_shared<ISEResultSentence>();
  s->content = std::move(content);
  s->words = std::move(words);
  return std::vector{s};
}

TEST(ISEResultTools, Tables) {
  EXPECT_EQ(ISEResultTools::toStdSymbol("ch"), "tʃ");
  EXPECT_EQ(ISEResultTools::toStdSymbol("aa"), "ɑ:");
  EXPECT_EQ(ISEResultTools::toStdSymbol("ur"), "ʊə");
  EXPECT_EQ(ISEResultTools::toStdSymbol("dz"), "dz");
  // An unknown symbol comes back unchanged, while a missing one stays missing.
  EXPECT_EQ(ISEResultTools::toStdSymbol("xyz"), "xyz");
  EXPECT_FALSE(ISEResultTools::toStdSymbol(std::nullopt));
  EXPECT_EQ(ISEResultTools::translateDpMessageInfo(0), "正常");
  EXPECT_EQ(ISEResultTools::translateDpMessageInfo(16), "漏读");
  EXPECT_EQ(ISEResultTools::translateDpMessageInfo(32), "增读");
  EXPECT_EQ(ISEResultTools::translateDpMessageInfo(64), "回读");
  EXPECT_EQ(ISEResultTools::translateDpMessageInfo(128), "替换");
  // A code outside the table has no text. The English listing below relies on this when it prints
  // "(null)" for a word with code 8.
  EXPECT_FALSE(ISEResultTools::translateDpMessageInfo(8));
  EXPECT_EQ(ISEResultTools::translateContentInfo("sil"), "静音");
  EXPECT_EQ(ISEResultTools::translateContentInfo("silv"), "静音");
  EXPECT_EQ(ISEResultTools::translateContentInfo("fil"), "噪音");
  EXPECT_EQ(ISEResultTools::translateContentInfo("bear"), "bear");
  EXPECT_FALSE(ISEResultTools::translateContentInfo(std::nullopt));
  EXPECT_FALSE(ISEResultTools::formatDetailsForLanguageCN(std::nullopt));
  EXPECT_FALSE(ISEResultTools::formatDetailsForLanguageEN(std::nullopt));
}

TEST(ISEResultTools, SymbolsOfSyllablesAndPhones) {
  // The content is split at spaces, each piece is translated and the pieces are joined without a
  // gap: "ch" gives "tʃ" and "iy" gives "i:".
  EXPECT_EQ(syll("ch iy", "", 0, {})->getStdSymbol(), "tʃi:");
  EXPECT_EQ(syll(std::nullopt, "", 0, {})->getStdSymbol(), "");
  EXPECT_EQ(syll("b  n", "", 0, {})->getStdSymbol(), "bn") << "an empty piece adds nothing";
  EXPECT_EQ(phone("iy", 0)->getStdSymbol(), "i:");
  // A phone without content has no symbol at all, whereas a syllable without content gives an
  // empty string.
  ISEResultPhone none;
  EXPECT_FALSE(none.getStdSymbol());
}

TEST(ISEResultTools, ChineseDetails) {
  // The word "sil" and the syllable "fil" are in the tree but must not show up in the listing, as
  // pauses and noise are left out.
  auto list = sentences(
      "你好",
      {
          word("sil", "", 10, 0, 0, std::nullopt),
          word("你", "ni3", 20, 0, 0,
               std::vector{syll("fil", "x", 1, {}),
                           syll("n i3", "ni3", 20, {phone("n", 0, 5), phone("i3", 16, 15)})}),
          word("好", "hao3", 30, 0, 0, std::nullopt),
      });
  // The word with syllables closes with a line break of its own, which leaves a blank line before
  // the next word. The word without syllables ends right after its duration. Code 16 on the second
  // phone becomes "漏读".
  EXPECT_EQ(*ISEResultTools::formatDetailsForLanguageCN(list),
            "\n词语[你] ni3  时长：20"
            "\n└音节[n i3] ni3  时长：20"
            "\n\t└音素[n] 时长：5 朗读：正常"
            "\n\t└音素[i3] 时长：15 朗读：漏读\n"
            "\n词语[好] hao3  时长：30");
}

TEST(ISEResultTools, EnglishDetails) {
  auto list = sentences(
      "cheese", {
                    word("sil", "", 10, 0, 0, std::nullopt),
                    word("cheese", "", 0, 0, 4.5f,
                         std::vector{syll("ch iy", "", 0, {phone("ch", 0), phone("iy", 32)})}),
                    word("bear", "", 0, 8, 1.0f, std::nullopt),
                });
  // Unlike the Chinese form, this one prints translated symbols and scores instead of durations,
  // and it closes a word with a line break even when it has no syllables. Scores have six
  // decimals, so 4.5 becomes 4.500000.
  EXPECT_EQ(*ISEResultTools::formatDetailsForLanguageEN(list),
            "\n单词[cheese] 朗读：正常  得分：4.500000"
            "\n└音节[tʃi:] "
            "\n\t└音素[tʃ] 朗读：正常"
            "\n\t└音素[i:] 朗读：增读\n"
            "\n单词[bear] 朗读：(null)  得分：1.000000\n");
  // The formatter still returns a value here, an empty string, which is different from the missing
  // value it gives for a missing list.
  EXPECT_EQ(*ISEResultTools::formatDetailsForLanguageEN(
                sentences("sil", {word("a", "", 0, 0, 1, std::nullopt)})),
            "")
      << "a pause sentence is passed over";
}

TEST(ISEResult, ReportsOfReadings) {
  ISEResultReadSentence english;
  english.language = "en";
  english.content = "Hi";
  english.total_score = 1;
  // A duration is set so that its absence from the English report means something; the search for
  // "朗读时长" below depends on it.
  english.time_len = 99;
  english.is_rejected = true;
  english.except_info = "28676";
  english.sentences = sentences("Hi", {word("hi", "", 0, 0, 1, std::nullopt)});
  EXPECT_EQ(english.toString(),
            "检测到乱读，except_info:28676\n\n[总体结果]\n评测内容：Hi\n总分：1.000000\n"
            "[朗读详情]：\n单词[hi] 朗读：正常  得分：1.000000\n\n");
  english.is_rejected = false;
  // With a start position of 0, rfind can match only at the very beginning, so this checks that
  // the rejection line is gone and the report starts with its heading.
  EXPECT_EQ(english.toString().rfind("[总体结果]", 0), 0u);
  EXPECT_EQ(english.toString().find("朗读时长"), std::string::npos);

  // The Chinese report includes the duration. No sentences are set, so the details come out as
  // "(null)".
  ISEResultReadWord chinese;
  chinese.language = "cn";
  chinese.content = "你";
  chinese.time_len = 20;
  chinese.total_score = 4.25f;
  EXPECT_EQ(chinese.toString(),
            "[总体结果]\n评测内容：你\n朗读时长：20\n总分：4.250000\n[朗读详情]：(null)\n");

  // With nothing filled in, a syllable reading uses the same form as the Chinese word: missing
  // texts print as "(null)" and numbers as zero.
  ISEResultReadSyllable syllable;
  EXPECT_EQ(syllable.toString(),
            "[总体结果]\n评测内容：(null)\n朗读时长：0\n总分：0.000000\n[朗读详情]：(null)\n");
  EXPECT_EQ(ISEResult().toString(), "");
}

}  // namespace

}  // namespace ise_result_report_test
