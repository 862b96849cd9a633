#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The content detail screen (a stand-in until the content screens land).
class YQContentDetailViewController : public platform::ViewController {
 public:
  YQContentDetailViewController(int type, std::string contentId);
  int type() const { return type_; }
  const std::string& contentId() const { return contentId_; }

 private:
  int type_;
  std::string contentId_;
};
