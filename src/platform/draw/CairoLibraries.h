#pragma once

namespace platform {

class LibrariesOnDemand;

// cairo and FreeType are loaded when the first picture is drawn, not when the program starts:
// with what they pull in (pixman, fontconfig, the X11 client libraries) they were a quarter of
// the program's shared libraries, loaded at every start for pictures most runs never draw. Each
// of their functions the renderer uses is defined in CairoFunctions.cpp and passes the call on
// to the library's own function.
class CairoLibraries {
 public:
  static LibrariesOnDemand& libraries();
};

}  // namespace platform
