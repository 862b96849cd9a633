#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// A channel item of the channel classroom: a 16 : 9 cover over the channel's name in a white
// strip with a thin grey frame.
class YQClassroomItemCell : public platform::CollectionViewCell {
 public:
  static constexpr double kNameHeight = 22.5;
  static std::string reuseIdentifier() { return "YQClassroomItemCell"; }

  YQClassroomItemCell();

  // An item without a cover shows the placeholder and its own name, never what the cell showed
  // before.
  void updateWithCoverUrl(const std::optional<std::string>& url,
                          const std::optional<std::string>& channelName);
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& channelLabel() const { return channelLabel_; }
  std::string className() const override { return "YQClassroomItemCell"; }

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> channelBgView_;
  std::shared_ptr<platform::Label> channelLabel_;
};
