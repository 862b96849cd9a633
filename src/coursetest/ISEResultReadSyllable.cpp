/*
 * Presets category and language; toString gives the Chinese report without checking language.
 */
#include "coursetest/ISEResultReadSyllable.h"

ISEResultReadSyllable::ISEResultReadSyllable() {
  category = "read_syllable";
  language = "cn";
}

std::string ISEResultReadSyllable::toString() const { return chineseReport(); }
