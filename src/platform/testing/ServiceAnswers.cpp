#include "platform/testing/ServiceAnswers.h"

#include "platform/base/MainQueue.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/NetworkActivity.h"

namespace platform::testing {

namespace {
// The activity flag is one flag for all calls, so the engine's own count tells when the last
// transfer is done.
bool callsOut() {
  return CurlEngine::shared().transferCount() != 0 || NetworkActivity::isIndicatorVisible();
}
}  // namespace

bool ServiceAnswers::wait(double realTimeout) {
  auto& queue = MainQueue::shared();
  do {
    if (!queue.runUntil([] { return !callsOut(); }, realTimeout)) return false;
    queue.runUntilIdle();
  } while (callsOut());
  return true;
}

}  // namespace platform::testing
