#pragma once

#include <string>
#include <vector>

#include "platform/services/StatisticsClient.h"

namespace platform {

// Records every call as one line ("begin course.home", "signIn 42 syw-ios") for tests.
class RecordingStatisticsClient : public StatisticsClient {
 public:
  void start(const std::string& appKey, bool batchSending) override;
  void beginLogPageView(const std::string& pageName) override;
  void endLogPageView(const std::string& pageName) override;
  void profileSignIn(const std::string& userId, const std::string& provider) override;
  void profileSignOff() override;

  const std::vector<std::string>& events() const { return events_; }
  void clear() { events_.clear(); }

 private:
  std::vector<std::string> events_;
};

}  // namespace platform
