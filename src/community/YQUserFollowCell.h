#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQFriendModel.h"

// One row of the follows and fans lists: round avatar, name, child line, signature and the
// follow button, whose image shows the follow state. The list decides what the button does.
class YQUserFollowCell : public platform::TableViewCell {
 public:
  static constexpr double kHeight = 99;
  static std::string reuseIdentifier() { return "YQUserFollowCell"; }

  // The row takes the default style whatever style is asked for.
  YQUserFollowCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<platform::Label>& babyLabel();
  const std::shared_ptr<platform::Label>& descLabel();
  const std::shared_ptr<platform::Button>& followButton();

  // Run on a tap of the follow button; emptied when the row is reused.
  std::function<void()> followAction;
  void setFollowAction(std::function<void()> action) { followAction = std::move(action); }

  void updateWithModel(const std::shared_ptr<YQFriendModel>& model);
  // The button image of a follow state; empty for a state without one.
  static std::string followImageName(const std::optional<std::string>& status);

  void prepareForReuse() override;
  using View::updateConstraints;
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> babyLabel_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::Button> followButton_;
  bool constraintsMade_ = false;
};
