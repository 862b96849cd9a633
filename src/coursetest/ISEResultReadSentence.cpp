/*
 * Picks the report by language: "cn" gives the Chinese one, anything else the English.
 */
#include "coursetest/ISEResultReadSentence.h"

ISEResultReadSentence::ISEResultReadSentence() { category = "read_sentence"; }

std::string ISEResultReadSentence::toString() const {
  return language == "cn" ? chineseReport() : englishReport();
}
