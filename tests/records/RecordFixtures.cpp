/*
 * Parses the example file once, on first use, and returns one type's entry, throwing
 * std::out_of_range for an unknown name.
 */
#include "RecordFixtures.h"

#include <fstream>
#include <stdexcept>

nlohmann::json recordFixture(const std::string& recordTypeName) {
  static const nlohmann::json all = [] {
    std::ifstream in(std::string(SYW_SOURCE_DIR) + "/tests/records/fixtures/records.json");
    return nlohmann::json::parse(in);
  }();
  if (!all.contains(recordTypeName)) throw std::out_of_range("no fixture for " + recordTypeName);
  return all.at(recordTypeName);
}
