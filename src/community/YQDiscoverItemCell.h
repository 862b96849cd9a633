#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

// A row of the discovery list: the platform's icon and title, and at the right the small
// avatar of whoever caused the news with a red dot over its upper right corner.
class YQDiscoverItemCell : public platform::TableViewCell {
 public:
  static constexpr double kAvatarSide = 32;
  static constexpr double kBadgeSide = 10;

  // Always the title-on-the-left style, whatever style is asked for.
  YQDiscoverItemCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<platform::View>& badgeView();

  // With an address: the avatar (a placeholder until it loads) and the dot exactly when
  // `unread`; without one neither shows.
  void updateWithAvatarUrl(const std::optional<std::string>& url, bool unread);

  using View::updateConstraints;
  void updateConstraints() override;
  void setSelected(bool selected, bool animated = false) override;
  void setHighlighted(bool highlighted, bool animated = false) override;
  void prepareForReuse() override;

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::View> badgeView_;
};
