/*
 * Keeps the process-wide application state: the delegate, the active or background state, the
 * windows shown and the history of key windows. Each change of state is set first, then told to
 * the delegate, then posted as a notification, so both listeners read the new state. Windows
 * report being shown, hidden or made key, and keyWindow works out its answer from those two lists
 * when asked.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

Application& Application::shared() {
  static auto* application = new Application();  // lives for the whole process
  return *application;
}

void Application::resetForTesting() {
  auto windows = std::move(shown_);  // released after the lists are clean
  shown_.clear();
  keyHistory_.clear();
  delegate_.reset();
  state_ = ApplicationState::Inactive;
  openedURLs_.clear();
  openableSchemes_.clear();
  badge_ = 0;
  idleTimerDisabled_ = false;
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  networkActivity_ = false;
  View::forgetFirstResponder();
  Pasteboard::general().clear();
  ImagePickerController::resetSources();
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> delegate,
                         const nlohmann::json& options) {
  delegate_ = std::move(delegate);
  // Having no delegate counts as a successful launch. The application becomes active even when the
  // delegate returns false.
  bool result = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
  becomeActive();
  return result;
}

void Application::becomeActive() {
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  NotificationCenter::defaultCenter().post(kDidBecomeActiveNotification);
}

void Application::resignActive() {
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->willResignActive(*this);
  NotificationCenter::defaultCenter().post(kWillResignActiveNotification);
}

void Application::enterBackground() {
  // An active application resigns first, so listeners hear of that before the move to the
  // background. One that is already inactive skips this step.
  if (state_ == ApplicationState::Active) resignActive();
  state_ = ApplicationState::Background;
  if (delegate_) delegate_->didEnterBackground(*this);
  NotificationCenter::defaultCenter().post(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  // Passes through Inactive, so the delegate and observers hear of the coming foreground before
  // becomeActive announces the active state.
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->willEnterForeground(*this);
  NotificationCenter::defaultCenter().post(kWillEnterForegroundNotification);
  becomeActive();
}

void Application::terminate() {
  if (delegate_) delegate_->willTerminate(*this);
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
  return delegate_ ? delegate_->openURL(*this, url, sourceApplication) : false;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  auto list = shown_;
  // The sort is stable, so windows of equal level stay in the order they were shown, with the
  // latest last.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a->windowLevel() < b->windowLevel();
  });
  return list;
}

std::shared_ptr<Window> Application::keyWindow() const {
  // Searches from the most recent and skips windows that are gone or not shown. Hiding the key
  // window therefore hands the role back to the one before it that is still shown.
  for (auto it = keyHistory_.rbegin(); it != keyHistory_.rend(); ++it) {
    auto window = it->lock();
    if (window && holds(window.get())) return window;
  }
  return nullptr;
}

bool Application::holds(const Window* window) const {
  return std::any_of(shown_.begin(), shown_.end(),
                     [window](const auto& w) { return w.get() == window; });
}

void Application::windowDidShow(const std::shared_ptr<Window>& window) {
  // Showing a window that is already listed neither duplicates it nor moves it.
  if (!holds(window.get())) shown_.push_back(window);
  LayoutEngine::invalidate();
}

void Application::windowDidHide(const std::shared_ptr<Window>& window) {
  auto keep = window;  // released by the caller, not in the middle of this
  std::erase(shown_, window);
}

void Application::makeKey(const std::shared_ptr<Window>& window) {
  // Removes the window's earlier entry along with expired ones, so each window appears once and
  // the newest key window is last.
  std::erase_if(keyHistory_, [&](const auto& w) { return w.expired() || w.lock() == window; });
  keyHistory_.push_back(window);
}

void Application::openURL(const std::string& url, std::function<void(bool)> completion) {
  // The URL is recorded whether or not it can be opened.
  openedURLs_.push_back(url);
  if (completion) {
    bool can = canOpenURL(url);
    // The answer is worked out now but delivered through the main queue, as a job of its own.
    MainQueue::shared().async([completion = std::move(completion), can] { completion(can); });
  }
}

bool Application::canOpenURL(const std::string& url) const {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  // For "tel:123" the scheme is "tel", which passes only if it is among openableSchemes_.
  std::string scheme = url.substr(0, colon);
  return scheme == "http" || scheme == "https" || url == kOpenSettingsURL ||
         openableSchemes_.count(scheme) > 0;
}

void Application::setStatusBarHidden(bool hidden, bool) {
  statusBarHidden_ = hidden;
  LayoutEngine::invalidate();
}

unsigned Application::supportedInterfaceOrientations(const std::shared_ptr<Window>& window) {
  // Without a delegate, only portrait is allowed.
  return delegate_ ? delegate_->supportedInterfaceOrientations(*this, window) : OrientationPortrait;
}

unsigned Application::shownOrientations(const std::shared_ptr<Window>& window) {
  unsigned allowed = supportedInterfaceOrientations(window);
  if (!window || !window->rootViewController()) return allowed;
  // Follows the chain of presented screens to its end, since the topmost one decides.
  auto screen = window->rootViewController();
  while (auto presented = screen->presentedViewController()) screen = presented;
  // Orientations are bit flags, so this keeps those that both the application and the screen
  // allow; it is 0 when they share none.
  return allowed & screen->visibleScreen()->supportedInterfaceOrientations();
}

}  // namespace platform
