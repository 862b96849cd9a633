#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The discovery screen, root of the discovery tab, with its unread marks (a stand-in until
// the community screens land).
class YQDiscoverViewController : public platform::ViewController {
 public:
  YQDiscoverViewController();
  bool hasUnreadMessage() const { return hasUnreadMessage_; }
  void setHasUnreadMessage(bool has) { hasUnreadMessage_ = has; }
  bool hasUnreadReaderClub() const { return hasUnreadReaderClub_; }
  void setHasUnreadReaderClub(bool has) { hasUnreadReaderClub_ = has; }
  bool hasUnreadColumnist() const { return hasUnreadColumnist_; }
  void setHasUnreadColumnist(bool has) { hasUnreadColumnist_ = has; }
  std::optional<std::string> unreadMessageAvatar;
  std::optional<std::string> unreadReaderClubAvatar;
  std::optional<std::string> unreadColumnistAvatar;

 private:
  bool hasUnreadMessage_ = false;
  bool hasUnreadReaderClub_ = false;
  bool hasUnreadColumnist_ = false;
};
