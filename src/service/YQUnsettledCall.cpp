/*
 * Repeats a delayed look for the outcome of a call until the look gives an answer or the call's
 * life is over. look sets the timer, lookNow runs find_, and an early absence leads back to look
 * at lifeEnds_. The callbacks hold the object weakly, so once its owners let go the chain stops
 * without calling settled.
 */
#include "service/YQUnsettledCall.h"

#include <algorithm>
#include <utility>

#include "platform/base/MainQueue.h"
#include "service/YQRequest.h"

std::shared_ptr<YQUnsettledCall> YQUnsettledCall::make(double sentAt, Find find) {
  return std::shared_ptr<YQUnsettledCall>(new YQUnsettledCall(sentAt, std::move(find)));
}

YQUnsettledCall::YQUnsettledCall(double sentAt, Find find)
    : lifeEnds_(sentAt + YQRequest::kCallLife), find_(std::move(find)) {}

bool YQUnsettledCall::lifeIsOver() const {
  return platform::MainQueue::shared().now() >= lifeEnds_;
}

void YQUnsettledCall::look(double delay, Settled settled, std::function<void()> waits,
                           std::function<void()> leaves) {
  if (timer_) timer_->invalidate();
  std::weak_ptr<YQUnsettledCall> weak = shared_from_this();
  timer_ = platform::MainQueue::shared().after(
      delay,
      [weak, settled = std::move(settled), waits = std::move(waits), leaves = std::move(leaves)] {
        if (auto call = weak.lock()) call->lookNow(settled, waits, leaves);
      });
}

void YQUnsettledCall::lookNow(Settled settled, std::function<void()> waits,
                              std::function<void()> leaves) {
  std::weak_ptr<YQUnsettledCall> weak = shared_from_this();
  // Read before find_ runs: an absence is final only if the look began after the life ended. A
  // late answer to an early look gets one more look, with a delay of 0.
  const bool afterLife = lifeIsOver();
  if (leaves) leaves();
  find_([weak, afterLife, settled, waits, leaves](Look look) {
    auto call = weak.lock();
    if (!call) return;
    if (look.isAbsent() && !afterLife) {
      // The call may still be acted on: nothing is said to be missing before its life is over.
      if (waits) waits();
      const double left = std::max(0.0, call->lifeEnds_ - platform::MainQueue::shared().now());
      call->look(left, settled, waits, leaves);
      return;
    }
    settled(std::move(look));
  });
}
