#pragma once

#include <cstdint>
#include <string>

// One seeded schedule of two accounts' outboxes (YQOutbox) against a service in this process
// that may answer each call in any way: stored and answered, refused, stored with the answer
// lost, cut before it acted, held on its way (within the call's life, exactly to its end, or
// past it, its repeat then refused now and then), a look or a bound that cannot be read, the
// time line down for minutes, a delete that fails. Meanwhile the user does what users do: presses
// the same thing again on the screen still showing it or from a new one (after "stored", after
// a delete, not knowing what became of it), or another thing (of a kind the service can delete,
// and of one it cannot), leaves a screen, gives up (放弃) what is unsettled, deletes any copy
// from another phone whatever the outbox is doing, deals with what was given back; the program
// ends, the account signs out and the other signs in; the disk refuses a row's write or delete;
// damaged rows are planted. Then the network heals and the signed-in account runs until quiet
// with its screens where they are, and every account after it. Runs on the manual clock.
//
// Invariants: every press is answered exactly once, within YQOutbox::kPressBound, and hears at
// most one outcome after "cannot tell"; "stored" names a copy of its own thing that stood after
// the press began (or its call's own answer); nothing is stored more often than the user meant
// it; nothing is sent after the user gave it up or deleted what they were told was stored;
// nothing is stored under another account; no row is left.
class OutboxSimulation {
 public:
  struct Result {
    // What broke, naming the seed so that it replays; empty when every invariant held.
    std::string broken;
    // Comments stored twice because the user sent one again after it was given back while
    // its first call was still held past its life: the one double the outbox cannot prevent.
    int allowedDoubles = 0;
  };
  static Result run(std::uint64_t seed);
};
