// syw: starts the application headless in a home folder of its own.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/viewer/BrowserViewer.h"
#include "platform/base/Folders.h"
#include "platform/base/HomeLock.h"
#include "platform/base/MainQueue.h"
#include "platform/base/StopSignals.h"
#include "platform/driver/WalkReport.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/ui/WebPageFetcher.h"
#include "shell/YQAppLauncher.h"

namespace {
void printUsage() {
  std::cout << "usage: syw [--home DIR] [--open-url URL]... [--screenshots DIR] [--interactive]\n"
               "                [--view [PORT]]\n"
               "  --home DIR        keep settings, database and files in DIR\n"
               "                    (default: $XDG_DATA_HOME/syw or ~/.local/share/syw);\n"
               "                    one syw at a time: a second one on the same home ends\n"
               "  --open-url URL    deliver a link (syw://yw/...) as the system would\n"
               "  --screenshots DIR after the start and after every command, write the screen\n"
               "                    to DIR/NNN.png, its dump to DIR/NNN.txt, and the whole\n"
               "                    walk to DIR/index.html\n"
               "  --view [PORT]     show the screen on a web page at http://NAME.localhost:PORT/\n"
               "                    (NAME new each run; a free port when none is given) that\n"
               "                    takes clicks, drags, the wheel, typing and every command;\n"
               "                    the program runs until it is stopped (Ctrl-C), or until\n"
               "                    the input ends with --interactive\n"
               "  --interactive     read commands from standard input, one a line, and print\n"
               "                    the screen after each. WHAT and TEXT name a shown text,\n"
               "                    an image, a view or a link's text; X Y a point inside it.\n"
               "                    The commands:\n";
  for (const auto& usage : YQAppLauncher::commandUsages())
    std::cout << "                      " << usage << "\n";
}
}  // namespace

int main(int argc, char** argv) {
  // Blocks of 4 MiB or more (a photo's bytes and coefficients, a screen's surface) are mapped
  // for themselves and go back to the system when freed. glibc's own threshold rises to the
  // size of the first such block freed, after which each reader thread's arena kept them: a
  // bookshelf of 24-megapixel photos held about 100 MiB more once they were read.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  std::vector<std::string> links;
  bool interactive = false;
  std::optional<int> viewPort;
  std::optional<std::filesystem::path> screenshots;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      platform::Folders::setHome(argv[++i]);
    } else if (std::strcmp(argv[i], "--open-url") == 0 && i + 1 < argc) {
      links.emplace_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--view") == 0) {
      viewPort = 0;
      // The port is optional: a number after --view is it.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        char* end = nullptr;
        long port = std::strtol(argv[i + 1], &end, 10);
        if (*end != '\0' || port < 0 || port > 65535) {
          std::cerr << "syw: --view takes a port from 0 to 65535, not " << argv[i + 1] << "\n";
          return 2;
        }
        viewPort = static_cast<int>(port);
        ++i;
      }
    } else if (std::strcmp(argv[i], "--screenshots") == 0 && i + 1 < argc) {
      screenshots = argv[++i];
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

  // One program a home: a second one would run the same upload queue and publish twice.
  // Held until the process ends, after every thread that may still write to the home.
  std::string lockFailure;
  if (!platform::HomeLock::holdForProcess(platform::Folders::home(), &lockFailure)) {
    std::cerr << "syw: " << lockFailure << " (" << platform::Folders::home().string()
              << "); this one ends without touching it\n";
    return 3;
  }

  // A signal to stop ends the program in order (the application terminates); it is taken by a
  // thread of its own, so every other thread is made with these signals blocked.
  platform::StopSignals::blockInThisThread();

  platform::MainQueue::shared().useRealClock();
  // Web pages load for real here; nothing is rendered.
  platform::WebPageFetcher::install();
  YQAppLauncher launcher;
  // The signal thread reaches the launcher only while it exists.
  static std::mutex running;
  static YQAppLauncher* stoppable = &launcher;
  // Whatever the main thread is doing, a stop that no longer moves on ends the program (at most
  // two grace periods, 3 s, after its last step).
  platform::StopSignals signals([](int) {
    // A patch script that is running holds the main thread: it ends first.
    platform::PatchScriptEngine::shared().stopScripts();
    std::lock_guard lock(running);
    if (stoppable) stoppable->requestStop();
  });
  signals.listen();

  // The walk report draws the screen after each step; without it nothing is ever drawn.
  std::optional<platform::WalkReport> walk;
  if (screenshots) walk.emplace(*screenshots);
  auto recordStep = [&walk](const std::string& command, const std::string& shown) {
    if (!walk) return;
    if (auto message = walk->record(command, shown)) std::cerr << "syw: " << *message << "\n";
  };
  // The viewer's port is taken before the launch: one that cannot be had ends the program before
  // it calls the service or writes its home.
  std::unique_ptr<BrowserViewer> viewer;
  if (viewPort) {
    // The page's commands are steps of the walk too; its gestures do not wait for the
    // application to settle (the main queue runs on, and the screen follows).
    viewer = std::make_unique<BrowserViewer>(
        [&launcher, &recordStep, &walk](const std::string& line, bool settle, std::string& error) {
          bool done = launcher.execute(line, error, settle);
          if (walk) recordStep(line, launcher.dump());
          return done;
        });
    std::string error;
    if (!viewer->start(*viewPort, error)) {
      std::cerr << "syw: the browser viewer cannot start: " << error << "\n";
      {
        std::lock_guard lock(running);
        stoppable = nullptr;
      }
      signals.finished();
      return 4;
    }
  }
  // The phone's own photo library (where recorded videos are saved) is a folder of the home
  // until `photos FOLDER` shows another one.
  std::error_code ignored;
  const auto library = platform::Folders::home() / "Photos";
  std::filesystem::create_directories(library, ignored);
  platform::PhotoLibrary::shared().setFolder(library);
  launcher.launch();
  for (const auto& link : links) launcher.openURL(link);
  const std::string started = launcher.dump();
  std::cout << started << std::flush;
  recordStep(links.empty() ? "start" : "start, open-url " + links.back(), started);
  launcher.setStepObserver(recordStep);
  if (viewer) {
    viewer->watch();
    std::cout << "syw: the screen is at " << viewer->address() << "\n"
              << "syw: from another machine, forward the port first (HOST: this machine): "
              << viewer->forward() << "\n"
              << "syw: where ssh refuses it with \"Address already in use\", another program has "
                 "that port there: do not open the address; start syw --view with another port. "
                 "Where it says \"Cannot assign requested address\" for [::1], that machine has "
                 "no IPv6 loopback: leave out the second -L\n"
              << std::flush;
  }
  if (interactive) {
    launcher.interact(std::cin, std::cout);
  } else if (viewer) {
    launcher.serve();
  }
  // Each step of the stop tells the watchdog it moved on: a loaded machine's slow stop is not
  // cut short, a stuck one still is.
  signals.progressed();
  if (viewer) viewer->stop();
  signals.progressed();
  launcher.terminate();
  {
    std::lock_guard lock(running);
    stoppable = nullptr;
  }
  signals.finished();
  return 0;
}
