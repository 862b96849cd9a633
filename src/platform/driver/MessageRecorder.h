#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ProgressHUD.h"

namespace platform {

// Keeps every message overlay shown while it lives (texts, and when it showed and began to
// hide on the main queue's clock), so that a test can read a message that has already gone.
class MessageRecorder {
 public:
  struct Message {
    std::string text;     // the overlay's label
    std::string details;  // its details label
    double start = 0;
    std::optional<double> end;  // still shown when unset
    bool operator==(const Message&) const = default;
  };

  MessageRecorder();

  // In the order they showed; texts are read when each began to hide (now, for those shown).
  std::vector<Message> messages() const;
  // The label texts alone (empty ones left out).
  std::vector<std::string> texts() const;
  void clear();

 private:
  struct Entry {
    std::weak_ptr<ProgressHUD> hud;
    Message message;
  };
  std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
  std::shared_ptr<ProgressHUD::Watcher> token_;
};

}  // namespace platform
