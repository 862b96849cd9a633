#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace platform {
class ViewController;
}

// The share panel (a stand-in until the share panel lands: it records what it was asked to
// share and that it was shown).
class YQShareAppView : public platform::View {
 public:
  explicit YQShareAppView(const std::shared_ptr<platform::ViewController>& presentedController);
  std::shared_ptr<platform::ViewController> presentedController() const {
    return presented_.lock();
  }
  void setShareImageUrl(std::optional<std::string> url) { shareImageUrl = std::move(url); }
  void setShareText(std::optional<std::string> text) { shareText = std::move(text); }
  void setShareUrl(std::optional<std::string> url) { shareUrl = std::move(url); }
  // An empty or missing title becomes "阅读分享".
  void setShareTitle(const std::optional<std::string>& title);
  void show();
  int showCount() const { return showCount_; }

  std::optional<std::string> shareUrl;
  std::optional<std::string> shareTitle;
  std::optional<std::string> shareText;
  std::optional<std::string> shareImageUrl;

 private:
  std::weak_ptr<platform::ViewController> presented_;
  int showCount_ = 0;
};
