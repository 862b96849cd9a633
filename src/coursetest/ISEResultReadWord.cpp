/*
 * Presets the category and picks the report; an unset language gives the English one.
 */
#include "coursetest/ISEResultReadWord.h"

ISEResultReadWord::ISEResultReadWord() { category = "read_word"; }

std::string ISEResultReadWord::toString() const {
  return language == "cn" ? chineseReport() : englishReport();
}
