/*
 * Holds the named serial queue on construction and releases that same name on destruction.
 */
#include "platform/testing/QueueHold.h"

#include "platform/base/SerialQueue.h"

namespace platform::testing {

QueueHold::QueueHold(std::string name) : name_(std::move(name)) { SerialQueue::hold(name_); }

QueueHold::~QueueHold() { SerialQueue::release(name_); }

}  // namespace platform::testing
