// syw: starts the application headless in a home folder of its own.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "shell/YQAppLauncher.h"

namespace {
void printUsage() {
  std::cout << "usage: syw [--home DIR] [--open-url URL]... [--interactive]\n"
               "  --home DIR        keep settings, database and files in DIR\n"
               "                    (default: $XDG_DATA_HOME/syw or ~/.local/share/syw)\n"
               "  --open-url URL    deliver a link (syw://yw/...) as the system would\n"
               "  --interactive     read commands from standard input, one a line:\n"
               "                    tap TEXT [X Y] (a text, image, view or link name;\n"
               "                    X Y: a point inside it), type TEXT (into the field\n"
               "                    being edited, else the first), return,\n"
               "                    swipe left|right|up|down, back, alert ACTION,\n"
               "                    wait SECONDS, open-url URL, dump\n";
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> links;
  bool interactive = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      platform::Folders::setHome(argv[++i]);
    } else if (std::strcmp(argv[i], "--open-url") == 0 && i + 1 < argc) {
      links.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--interactive") == 0) {
      interactive = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printUsage();
      return 0;
    } else {
      std::cerr << "syw: unknown argument " << argv[i] << "\n";
      printUsage();
      return 2;
    }
  }

  platform::MainQueue::shared().useRealClock();
  YQAppLauncher launcher;
  launcher.launch();
  for (const auto& link : links) launcher.openURL(link);
  std::cout << launcher.dump() << std::flush;
  if (interactive) launcher.interact(std::cin, std::cout);
  return 0;
}
