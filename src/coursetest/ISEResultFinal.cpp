/*
 * Prints only return code and score, whatever else the base holds.
 */
#include "coursetest/ISEResultFinal.h"

#include "coursetest/ISEResultFormat.h"

std::string ISEResultFinal::toString() const {
  return "返回值：" + std::to_string(ret) + "，总分：" + iseformat::decimal(total_score);
}
