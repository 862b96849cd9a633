// syw: starts the application headless in a home folder of its own.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"

namespace {
void printUsage() {
  std::cout << "usage: syw [--home DIR]\n"
               "  --home DIR   keep settings, database and files in DIR\n"
               "               (default: $XDG_DATA_HOME/syw or ~/.local/share/syw)\n";
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      platform::Folders::setHome(argv[++i]);
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      printUsage();
      return 0;
    } else {
      std::cerr << "syw: unknown argument " << argv[i] << "\n";
      printUsage();
      return 2;
    }
  }

  auto& queue = platform::MainQueue::shared();
  queue.useRealClock();
  std::cout << "syw: home folder " << platform::Folders::home().string() << "\n";
  std::cout << "syw: service " << platform::Config::shared().string("service.production") << "\n";
  queue.async([&queue] {
    std::cout << "syw: the application has no screens yet\n";
    queue.stop();
  });
  queue.run();
  return 0;
}
