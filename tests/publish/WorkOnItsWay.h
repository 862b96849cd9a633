#pragma once

#include <functional>

#include "platform/testing/FakeService.h"

// Runs the main queue until `done` holds or nothing is on its way: no call out (but those
// `service` holds on purpose), no call's end still to be handed over, no upload working between
// its calls, no export, no save to the photo library, no background job, nothing queued. False
// when something still is after `realSeconds` of real time. A test moves the manual clock only
// after it, so that no pause or deadline passes under work a loaded machine has made slow.
bool waitUntilNothingOnItsWay(const platform::testing::FakeService& service,
                              const std::function<bool()>& done, double realSeconds = 30);
