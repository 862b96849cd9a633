#pragma once

namespace platform {

class LibrariesOnDemand;

// FFmpeg's libraries are loaded when media is first read or written, not when the program
// starts: with the codec libraries they pull in they are most of the program's shared
// libraries, and loading them cost more CPU than the rest of the start-up. Each FFmpeg function
// the program uses is defined in FFmpegFunctions.cpp and passes the call on to the library's
// own function.
class FFmpegLibraries {
 public:
  static LibrariesOnDemand& libraries();
};

}  // namespace platform
