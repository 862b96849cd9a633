#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "service/YQBaseApi.h"

// The two statistics calls: the device report and the failure logs. Its calls outlive it (it
// cancels nothing when destroyed), and a failure is not logged.
class YQLogApi : public YQBaseApi {
 public:
  YQLogApi();

  // POST the device report; `done` gets true after a 200. Nothing happens without a report.
  void uploadConfigLog(const std::optional<nlohmann::json>& config, std::function<void(bool)> done);
  // POST {"logInfo": logs}; `done` gets true after a 200. Nothing happens without a list.
  void uploadBugLog(const std::optional<nlohmann::json>& logs, std::function<void(bool)> done);
};
