#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// Another user's homepage (a stand-in until the user centre lands).
class YQUserHomepageViewController : public platform::ViewController {
 public:
  explicit YQUserHomepageViewController(std::string userId);
  const std::string& userId() const { return userId_; }
  std::optional<std::string> babyId;  // none: all children

 private:
  std::string userId_;
};
