/*
 * Alternates two steps: it runs the main queue until the process-wide counts of transfers,
 * undelivered ends, uploads, pool jobs, exports and saves are down, then drains the queue and
 * counts again.
 */
#include "WorkOnItsWay.h"

#include <cstddef>

#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/media/ExportSession.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/HttpTask.h"
#include "platform/net/ObjectStorageFileUpload.h"

bool waitUntilNothingOnItsWay(const platform::testing::FakeService& service,
                              const std::function<bool()>& done, double realSeconds) {
  auto& queue = platform::MainQueue::shared();
  auto onItsWay = [&service] {
    // A held request stays open until the service lets it go, so transfers count as work just
    // beyond that number.
    const auto held = static_cast<std::size_t>(service.heldRequests());
    return platform::CurlEngine::shared().transferCount() > held ||
           platform::HttpTask::undeliveredEnds() > 0 ||
           platform::ObjectStorageFileUpload::working() > 0 ||
           platform::BackgroundPool::shared().runningCount() > 0 ||
           platform::ExportSession::exportsUnderWay() > 0 ||
           platform::PhotoLibrary::shared().savesUnderWay() > 0;
  };
  // What a queued job starts is on its way again: both are checked after each other.
  do {
    if (!queue.runUntil([&] { return done() || !onItsWay(); }, realSeconds)) return false;
    if (done()) return true;
    // A job drained here may start a transfer or a pool job, hence the second count before true is
    // returned.
    queue.runUntilIdle();
  } while (onItsWay());
  return true;
}
