#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

class YQChannelModel;
class YQClassroomChannelView;
namespace platform {
class Control;
class ScrollView;
}  // namespace platform

// The classroom home's channel strip: the sub-channels of the child's channel as a row of round
// pictures with their names, scrolling sideways when they do not fit. A tap hands the owner a
// copy of the channel.
class YQClassroomMainChannelsCell : public platform::TableViewCell {
 public:
  using Channels = std::vector<std::shared_ptr<YQChannelModel>>;
  // Names longer than this (in UTF-16 units) are cut, without an ellipsis.
  static constexpr std::size_t kNameLength = 5;
  static constexpr double kEdge = 15;
  static std::string reuseIdentifier() { return "YQClassroomMainChannelsCell"; }
  // The gap between pictures: 32 on screens narrower than 414, else 50.
  static double channelGap(double screenWidth);
  static std::string shortName(const std::string& name);

  YQClassroomMainChannelsCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const Channels& channels() const { return channels_; }
  // An equal list (same channels by value, same order) keeps the views as they are.
  void setChannels(const Channels& channels);
  std::function<void(std::shared_ptr<YQChannelModel>)> didSelectedChannel;

  const std::shared_ptr<platform::ScrollView>& scrollView();
  const std::vector<std::shared_ptr<YQClassroomChannelView>>& channelViews() const {
    return channelViews_;
  }
  void subChannelAction(platform::Control& sender);

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomMainChannelsCell"; }

 private:
  void updateScrollView();

  Channels channels_;
  bool hasChannels_ = false;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::vector<std::shared_ptr<YQClassroomChannelView>> channelViews_;
  bool scrollConstrained_ = false;
};
