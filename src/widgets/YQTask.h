#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/Archiver.h"

// A unit of work handed between owners: its kind, who registered it, who carries it out and
// what it carries. Only the kind survives archiving; the other parts live with the process.
class YQTask : public platform::Archivable {
 public:
  static constexpr const char* kArchiveClassName = "YQTask";

  long long type = 0;
  std::shared_ptr<void> registerPerson;
  std::shared_ptr<void> executor;
  nlohmann::json userInfo;  // a dictionary, or null when there is none

  std::string archiveClassName() const override { return kArchiveClassName; }
  nlohmann::json encodeFields() const override;
  void decodeFields(const nlohmann::json& fields) override;
};
