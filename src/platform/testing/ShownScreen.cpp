/*
 * Puts a screen at the root of a navigation controller in a key window, then settles it.
 */
#include "platform/testing/ShownScreen.h"

#include "platform/base/MainQueue.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace platform::testing {

ShownScreen::ShownScreen(std::shared_ptr<ViewController> screen)
    : screen_(std::move(screen)),
      navigation_(NavigationController::make(screen_)),
      window_(std::make_shared<Window>(Display::main().bounds())) {
  window_->setRootViewController(navigation_);
  window_->makeKeyAndVisible();
  // Jobs queued while the screen appears run first, so the layout below includes their changes.
  MainQueue::shared().runUntilIdle();
  window_->layoutIfNeeded();
}

}  // namespace platform::testing
