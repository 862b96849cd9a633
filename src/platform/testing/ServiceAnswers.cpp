#include "platform/testing/ServiceAnswers.h"

#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/NetworkActivity.h"
#include "platform/testing/FakeService.h"

namespace platform::testing {

namespace {
// The activity flag is one flag for all calls, so the engine's own count tells when the last
// transfer is done.
// What arrived and is still read off the main queue (a picture's header, say) counts as out.
bool callsOut(const FakeService* holding) {
  const std::size_t held = holding ? static_cast<std::size_t>(holding->heldRequests()) : 0;
  return CurlEngine::shared().transferCount() > held || NetworkActivity::isIndicatorVisible() ||
         BackgroundPool::shared().runningCount() > 0;
}
}  // namespace

bool ServiceAnswers::wait(double realTimeout, const FakeService* holding) {
  auto& queue = MainQueue::shared();
  do {
    if (!queue.runUntil([holding] { return !callsOut(holding); }, realTimeout)) return false;
    // A finished transfer's completion may still be on the engine's callback queue (reading or
    // decoding the answer there) before it posts to the main queue: let it get that far.
    CurlEngine::shared().callbackQueue().sync([] {});
    queue.runUntilIdle();
  } while (callsOut(holding));
  return true;
}

}  // namespace platform::testing
