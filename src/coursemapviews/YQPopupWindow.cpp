/*
 * Creates the alert-level windows and dim veils that pop-ups lie on, and takes them down again. A
 * pop-up keeps the window as a weak reference, adds its views to it and later hands the same
 * reference to tearDown.
 */
#include "coursemapviews/YQPopupWindow.h"

#include "platform/ui/Display.h"
#include "platform/ui/Window.h"

std::shared_ptr<platform::Window> YQPopupWindow::make(const platform::Rect& frame) {
  auto window = std::make_shared<platform::Window>(frame);
  window->setWindowLevel(platform::WindowLevel::Alert);
  window->setHidden(false);
  return window;
}

std::shared_ptr<platform::View> YQPopupWindow::makeDimView() {
  auto dim = std::make_shared<platform::View>(platform::Display::main().bounds());
  // A translucent colour rather than a translucent view: the pop-up on it stays opaque.
  dim->setBackgroundColor(platform::Color::black().withAlpha(0.4));
  return dim;
}

void YQPopupWindow::tearDown(std::weak_ptr<platform::Window>& window,
                             const std::shared_ptr<platform::View>& view,
                             const std::shared_ptr<platform::View>& dim) {
  // Locked first, so the window outlives the removal of its views. An expired window or a null
  // view is simply skipped.
  auto shown = window.lock();
  if (view) view->removeFromSuperview();
  if (dim) dim->removeFromSuperview();
  if (shown) shown->setHidden(true);
  window.reset();
}
