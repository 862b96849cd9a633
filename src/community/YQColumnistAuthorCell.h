#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQAuthorModel.h"

// A row of the columnist list: round avatar, name, signature, number of fans, and a follow
// button that shows whether the signed-in user follows the columnist.
class YQColumnistAuthorCell : public platform::TableViewCell {
 public:
  static constexpr double kAvatarSide = 60;
  static std::string reuseIdentifier() { return "YQColumnistAuthorCell"; }

  YQColumnistAuthorCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  std::function<void()> followAction;

  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<platform::Label>& descLabel();
  const std::shared_ptr<platform::Label>& fansLabel();
  const std::shared_ptr<platform::Button>& followButton();

  void updateWithModel(const std::shared_ptr<YQAuthorModel>& model);
  void updateWithFollowed(bool followed);
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::Label> fansLabel_;
  std::shared_ptr<platform::Button> followButton_;
};
