/*
 * Keeps the last icon address and name it was given next to the subviews that display them. The
 * setters store the value first and then refresh the display. The subview and config accessors
 * create their object on first use, which is why they are not const.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionReusableView.h"

class YQClassroomCourseMapConfig;
namespace platform {
class ImageView;
class Label;
}  // namespace platform

// The foot of the course map: the channel's icon and name.
class YQClassroomCourseMapFooterView : public platform::CollectionReusableView {
 public:
  static std::string reuseIdentifier() { return "YQClassroomCourseMapFooterView"; }

  YQClassroomCourseMapFooterView();

  const std::optional<std::string>& channelIconUrl() const { return channelIconUrl_; }
  void setChannelIconUrl(std::optional<std::string> url);
  const std::optional<std::string>& channelName() const { return channelName_; }
  void setChannelName(std::optional<std::string> name);

  const std::shared_ptr<platform::ImageView>& iconView();
  const std::shared_ptr<platform::Label>& channelLabel();
  const std::shared_ptr<YQClassroomCourseMapConfig>& config();

  // Reapplies the stored name only; loading the icon is started by setChannelIconUrl.
  void updateView();
  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMapFooterView"; }

 private:
  std::optional<std::string> channelIconUrl_;
  std::optional<std::string> channelName_;
  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::Label> channelLabel_;
  std::shared_ptr<YQClassroomCourseMapConfig> config_;
  // Set by the first updateConstraints, so that later passes do not add the same constraints
  // again.
  bool constrained_ = false;
};
