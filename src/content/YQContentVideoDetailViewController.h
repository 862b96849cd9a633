#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The video content detail screen (a stand-in until the content screens land).
class YQContentVideoDetailViewController : public platform::ViewController {
 public:
  explicit YQContentVideoDetailViewController(std::string contentId);
  const std::string& contentId() const { return contentId_; }

 private:
  std::string contentId_;
};
