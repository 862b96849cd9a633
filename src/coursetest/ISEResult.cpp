/*
 * Builds the two report texts that the subclasses' toString methods return, from the totals and
 * the detail text of ISEResultTools. Absent content and absent sentences both print as "(null)",
 * because they pass through iseformat::text.
 */
#include "coursetest/ISEResult.h"

#include "coursetest/ISEResultFormat.h"
#include "coursetest/ISEResultTools.h"

std::string ISEResult::chineseReport() const {
  return "[总体结果]\n评测内容：" + iseformat::text(content) + "\n朗读时长：" +
         std::to_string(time_len) + "\n总分：" + iseformat::decimal(total_score) +
         "\n[朗读详情]：" + iseformat::text(ISEResultTools::formatDetailsForLanguageCN(sentences)) +
         "\n";
}

std::string ISEResult::englishReport() const {
  std::string report;
  if (is_rejected) report += "检测到乱读，except_info:" + iseformat::text(except_info) + "\n\n";
  return report + "[总体结果]\n评测内容：" + iseformat::text(content) + "\n总分：" +
         iseformat::decimal(total_score) + "\n[朗读详情]：" +
         iseformat::text(ISEResultTools::formatDetailsForLanguageEN(sentences)) + "\n";
}
