/*
 * Splits content at each space and joins the translated pieces, so "sh ih" gives "ʃɪ"; an empty
 * piece adds nothing.
 */
#include "coursetest/ISEResultSyll.h"

#include "coursetest/ISEResultTools.h"

std::string ISEResultSyll::getStdSymbol() const {
  if (!content) return "";
  std::string symbols;
  std::size_t start = 0;
  while (true) {
    const auto space = content->find(' ', start);
    const auto piece = content->substr(start, space == std::string::npos ? space : space - start);
    // The dereference holds because toStdSymbol gives none only for a missing argument.
    symbols += *ISEResultTools::toStdSymbol(piece);
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return symbols;
}
