/*
 * Keeps statistics in memory instead of sending them. The calls append to one list in call order,
 * fields joined by single spaces, so a test can check sequence as well as content: start("k1",
 * true) leaves "start k1 batch".
 */
#include "platform/services/RecordingStatisticsClient.h"

namespace platform {

void RecordingStatisticsClient::start(const std::string& appKey, bool batchSending) {
  events_.push_back("start " + appKey + (batchSending ? " batch" : " realtime"));
}

void RecordingStatisticsClient::beginLogPageView(const std::string& pageName) {
  events_.push_back("begin " + pageName);
}

void RecordingStatisticsClient::endLogPageView(const std::string& pageName) {
  events_.push_back("end " + pageName);
}

void RecordingStatisticsClient::profileSignIn(const std::string& userId,
                                              const std::string& provider) {
  events_.push_back("signIn " + userId + " " + provider);
}

void RecordingStatisticsClient::profileSignOff() { events_.push_back("signOff"); }

}  // namespace platform
