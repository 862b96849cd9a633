#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

class YQClassroomCourseMapConfig;
namespace platform {
class ImageView;
}

// The avatar marker at the top right of the course map: a tab with the current child's
// picture, rounded on its left side only, that sticks out of the screen's right edge.
class YQClassroomCourseMapAvatarView : public platform::View {
 public:
  // The name a person (or a test) finds the picture by.
  static constexpr const char* kAvatarName = "course-map-avatar";

  YQClassroomCourseMapAvatarView();

  const std::optional<std::string>& avatarUrl() const { return avatarUrl_; }
  void setAvatarUrl(std::optional<std::string> url);
  std::function<void()> didSelectedAvatar;

  const std::shared_ptr<platform::View>& avatarBgView();
  const std::shared_ptr<platform::ImageView>& avatarView();
  const std::shared_ptr<YQClassroomCourseMapConfig>& config();

  void updateViews();
  void updateConstraints() override;
  void layoutSubviews() override;
  std::string className() const override { return "YQClassroomCourseMapAvatarView"; }

 private:
  void avatarGesture();

  std::optional<std::string> avatarUrl_;
  std::shared_ptr<platform::View> avatarBgView_;
  std::shared_ptr<platform::ImageView> avatarView_;
  std::shared_ptr<YQClassroomCourseMapConfig> config_;
  bool constrained_ = false;
};
