#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "records/YQContentModel.h"

// The author bar at the top of a reading-circle row: avatar, name, the date line with the
// child's age, and the follow button (hidden on the signed-in user's own posts).
class YQReaderClubUserBarView : public platform::View {
 public:
  static constexpr double kAvatarSide = 42;

  YQReaderClubUserBarView();

  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<platform::Label>& dateLabel();
  const std::shared_ptr<platform::Button>& followButton();

  // Run on a tap of the follow button, and of the avatar or the name (no tap guard).
  std::function<void()> followAction;
  std::function<void()> avatarAction;

  void updateWithModel(const std::shared_ptr<YQContentModel>& model);
  // The follow button's look: followed shows the unfollow image.
  void updateWithFollowed(bool followed);
  // "pub_time     宝宝age" (five spaces; no age part without an age).
  static std::string dateLine(const std::shared_ptr<YQContentModel>& model);

  using View::updateConstraints;
  void updateConstraints() override;

 private:
  void avatarGesture();

  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Button> followButton_;
};
