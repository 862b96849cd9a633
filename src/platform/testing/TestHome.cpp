/*
 * Points the process at a new home folder and puts shared state back to its defaults before a
 * test, then undoes part of that and deletes the folder afterwards. The folder comes first, so
 * that the settings and configuration reset after it belong to the new home.
 */
#include "platform/testing/TestHome.h"

#include <stdlib.h>

#include <string>

#include "platform/base/Config.h"
#include "platform/base/Dates.h"
#include "platform/base/Device.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CurlEngine.h"
#include "platform/testing/MediaControls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/WebView.h"

namespace platform::testing {

TestHome::TestHome() : TestHome(std::filesystem::path()) {}

TestHome::TestHome(const std::filesystem::path& parent) : path_(madeIn(parent)) {
  Folders::setHome(path_);
  UserDefaults::resetStandard();
  MainQueue::shared().resetForTesting();
  NotificationCenter::defaultCenter().removeAllObservers();
  Config::shared().reload();
  Dates::setNow(std::nullopt);
  Device::current().reset();
  Permissions::shared().reset();
  MediaControls::reset();
  Log::setDebugEnabled(false);
  Log::setSink(nullptr);
  CurlEngine::setLoopbackOnly(true);
  WebView::setPageLoader(nullptr);  // tests play their pages
  resetScreens();
}

std::filesystem::path TestHome::madeIn(const std::filesystem::path& parent) {
  if (!parent.empty()) {
    // mkdtemp writes the chosen name over the X's in place, so on success the pattern is the new
    // folder's path. On failure control falls through to the temporary home.
    std::string pattern = (parent / "syw-XXXXXX").string();
    if (::mkdtemp(pattern.data())) return pattern;
  }
  return Folders::makeTemporaryHome();
}

// Windows, screen size and keyboard left by an earlier test would leak into this one.
void TestHome::resetScreens() {
  Application::shared().resetForTesting();
  Display::main().reset();
  Keyboard::current().reset();
}

TestHome::~TestHome() {
  resetScreens();
  MainQueue::shared().resetForTesting();
  NotificationCenter::defaultCenter().removeAllObservers();
  UserDefaults::resetStandard();
  Log::setSink(nullptr);
  std::error_code ec;
  // With an error code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

// Only the settings store is reset; the folder, windows and main queue stay as they are.
void TestHome::restart() { UserDefaults::resetStandard(); }

}  // namespace platform::testing
