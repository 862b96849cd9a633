/*
 * Keeps the indicator's flag in one process-wide atomic, so threads can set and read it unlocked.
 */
#include "platform/net/NetworkActivity.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<bool> indicatorVisible{false};
}

void NetworkActivity::setIndicatorVisible(bool visible) { indicatorVisible = visible; }

bool NetworkActivity::isIndicatorVisible() { return indicatorVisible; }

}  // namespace platform
