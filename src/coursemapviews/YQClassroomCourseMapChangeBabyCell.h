/*
 * Declares a cell whose whole state follows from one optional address: setting it picks the
 * visible picture, so the owner sets it each time it dequeues the cell.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform {
class ImageView;
}

// A row of the child switcher: a child's picture, or (no address) the add picture.
class YQClassroomCourseMapChangeBabyCell : public platform::CollectionViewCell {
 public:
  static std::string reuseIdentifer() { return "YQClassroomCourseMapChangeBabyCell"; }

  YQClassroomCourseMapChangeBabyCell();

  const std::optional<std::string>& avatarUrl() const { return avatarUrl_; }
  void setAvatarUrl(std::optional<std::string> url);
  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<platform::ImageView>& addBabyView();

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMapChangeBabyCell"; }

 private:
  // Empty means the add picture is shown.
  std::optional<std::string> avatarUrl_;
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<platform::ImageView> addBabyView_;
  // Set by the first constraint pass; it stays set through reuse because the constraints don't
  // depend on the address.
  bool constrained_ = false;
};
