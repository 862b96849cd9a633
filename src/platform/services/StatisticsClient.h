#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The usage-statistics client: page views under dotted page names and the signed-in profile.
class StatisticsClient {
 public:
  virtual ~StatisticsClient() = default;

  static StatisticsClient& shared();
  static void install(std::shared_ptr<StatisticsClient> client);

  virtual void start(const std::string& appKey, bool batchSending) = 0;
  virtual void beginLogPageView(const std::string& pageName) = 0;
  virtual void endLogPageView(const std::string& pageName) = 0;
  virtual void profileSignIn(const std::string& userId, const std::string& provider) = 0;
  virtual void profileSignOff() = 0;
};

}  // namespace platform
