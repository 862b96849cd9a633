#pragma once

#include <string>

namespace platform {

class View;

// The text form of what is on screen, one line a view, indented two spaces a level:
//   Class #name [Screen] (x,y,width,height) "texts" image=... states...
// Frames are in the superview's coordinates; hidden views are left out unless asked for.
class ViewTreeDump {
 public:
  static std::string line(const View& view);
  static std::string dump(const View& view, bool includeHidden = false);
  // Every shown window, the topmost first.
  static std::string dumpScreen(bool includeHidden = false);
};

}  // namespace platform
