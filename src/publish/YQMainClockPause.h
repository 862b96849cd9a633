#pragma once

#include <atomic>

// Pauses a worker thread for `seconds` of the main queue's clock: a main-queue timer wakes it,
// so tests that run a manual clock decide when the pause ends. False when the pause ended
// without the timer firing (the main queue dropped its jobs), so the worker can give up
// instead of waiting for a clock that will not move for it again.
// `waiting`, when given, reads true from the moment the timer is set until it fires (cleared on
// the main thread, before the worker wakes), so a test sees at once that the pause is over.
bool yq_pauseOnMainClock(double seconds, std::atomic<bool>* waiting = nullptr);
