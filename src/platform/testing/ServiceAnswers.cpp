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
    // A finished transfer's completion may still be on the engine's callback queue (reading or
    // decoding the answer there) before it posts to the main queue: let it get that far.
    CurlEngine::shared().callbackQueue().sync([] {});
    queue.runUntilIdle();
  } while (callsOut());
  return true;
}

}  // namespace platform::testing
