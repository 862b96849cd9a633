/*
 * Looks the whole content up as one symbol, without splitting at spaces.
 */
#include "coursetest/ISEResultPhone.h"

#include "coursetest/ISEResultTools.h"

std::optional<std::string> ISEResultPhone::getStdSymbol() const {
  return ISEResultTools::toStdSymbol(content);
}
