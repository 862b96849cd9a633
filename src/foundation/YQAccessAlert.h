#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class AlertController;
}

// The alert shown when the user has refused the application a device (camera, microphone,
// photos): it names where to allow it and offers "取消" and "设置", which opens the phone's
// settings.
class YQAccessAlert {
 public:
  // `cancelled`, when given, runs when "取消" is chosen.
  static std::shared_ptr<platform::AlertController> make(const std::string& message,
                                                         std::function<void()> cancelled = {});
};
