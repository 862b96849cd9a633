#pragma once

#include <cstdint>
#include <string>

// One seeded schedule of the upload queue against a service and a storage in this process (on
// 127.0.0.1) that may answer each call the queue makes in any way a network and a server can:
// answered, refused, acted with the answer lost, not acted with the connection cut, cut
// mid-body, 3xx, 5xx, 408, 429, a body of the wrong shape; and the program may end (the queue
// made anew on the same home, files and rows as they are) between any two turns of the main
// queue. Then the network heals and the queue runs until quiet. Runs on the manual clock.
class UploadSimulation {
 public:
  // What broke, naming the seed so that it replays; empty when every invariant held: each post
  // published once with its text and whole video, or refused with its recording in the photo
  // library and the message shown; no row, no part at the storage, no kept file left.
  static std::string run(std::uint64_t seed);
};
