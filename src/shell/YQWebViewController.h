#pragma once

#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// One web address shown inside the application.
class YQWebViewController : public platform::ViewController {
 public:
  YQWebViewController(std::optional<std::string> url, std::optional<std::string> title);
  const std::optional<std::string>& requestUrl() const { return requestUrl_; }
  const std::optional<std::string>& nTitle() const { return nTitle_; }

 private:
  std::optional<std::string> requestUrl_;
  std::optional<std::string> nTitle_;
};
