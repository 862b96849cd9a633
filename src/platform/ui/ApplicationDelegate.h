#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

class Application;
class Window;

enum InterfaceOrientationMask : unsigned {
  OrientationPortrait = 1u << 1,
  OrientationPortraitUpsideDown = 1u << 2,
  OrientationLandscapeLeft = 1u << 4,
  OrientationLandscapeRight = 1u << 3,
  OrientationAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};

// What the application tells its delegate. Every call has a do-nothing default.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application&, const nlohmann::json& /*options*/) { return true; }
  virtual void didBecomeActive(Application&) {}
  virtual void willResignActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void willTerminate(Application&) {}
  virtual bool openURL(Application&, const std::string& /*url*/,
                       const std::string& /*sourceApplication*/) {
    return false;
  }
  virtual unsigned supportedInterfaceOrientations(Application&, const std::shared_ptr<Window>&) {
    return OrientationPortrait;
  }
  // The delegate's window, when it has one.
  virtual std::shared_ptr<Window> window() const { return nullptr; }
};

}  // namespace platform
