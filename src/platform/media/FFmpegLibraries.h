#pragma once

namespace platform {

// FFmpeg's libraries are loaded when media is first read or written, not when the program
// starts: with the codec libraries they pull in they are most of the program's shared
// libraries, and loading them cost more CPU than the rest of the start-up. The program calls
// FFmpeg's functions as usual; each one it uses is defined in FFmpegFunctions.cpp and passes
// the call on to the library's own function.
class FFmpegLibraries {
 public:
  // FFmpeg's function of that name; loads the libraries on first use. Ends the program when
  // they cannot be loaded (they are installed with it) or lack the function.
  static void* function(const char* name);
};

}  // namespace platform
