#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

// The profile's avatar row: the title on the left, the round picture on the right.
class YQUserProfileAvatarCell : public platform::TableViewCell {
 public:
  static constexpr double kAvatarSide = 60;
  static std::string reuseIdentifier() { return "YQUserProfileAvatarCell"; }

  YQUserProfileAvatarCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& avatarView() const { return avatarView_; }
  // The picked picture when there is one, else the picture at the address (a placeholder while
  // it loads, and without an address).
  void showAvatar(const platform::ImagePtr& picked, const std::optional<std::string>& address);

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
};
