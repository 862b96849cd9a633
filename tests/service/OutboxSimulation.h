#pragma once

#include <cstdint>
#include <string>

// One seeded schedule of two accounts' outboxes (YQOutbox) against a service in this process
// that may answer each call in any way: stored and answered, refused, stored with the answer
// lost, cut before it acted, held on its way (within the call's life, exactly to its end, or
// past it), a look or a bound that cannot be read, a delete that fails. Meanwhile the user
// presses the same thing again or another thing (of a kind the service can delete, and of one
// it cannot), gives up (放弃) what is unsettled, deletes a stored copy from elsewhere, deals with
// what was given back; the program ends, the account signs out and the other signs in; the disk
// refuses a row's write or delete; damaged rows are planted. Then the network heals and every
// account runs until quiet. Runs on the manual clock.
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
