/*
 * Shows the channels as a sideways scrolling row of picture buttons and reports a tap through
 * didSelectedChannel. setChannels() compares the new list with the copies it holds, and only a
 * difference makes updateScrollView() rebuild the views. updateConstraints() then chains them from
 * left to right. Each button's tag is its index in channels_, which is how subChannelAction()
 * finds the channel, so the list and the views must change together.
 */
#include "classroom/YQClassroomMainChannelsCell.h"

#include "classroom/YQClassroomChannelView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Unicode.h"
#include "records/YQChannelModel.h"

// A 375 wide screen gets 32, a 414 wide one 50.
double YQClassroomMainChannelsCell::channelGap(double screenWidth) {
  return screenWidth < 414 ? 32 : 50;
}

std::string YQClassroomMainChannelsCell::shortName(const std::string& name) {
  // The cut drops a surrogate pair that would be split in half.
  return platform::Unicode::utf16Prefix(name, kNameLength);
}

YQClassroomMainChannelsCell::YQClassroomMainChannelsCell(platform::TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {
  contentView()->addSubview(scrollView());
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::clear());
}

const std::shared_ptr<platform::ScrollView>& YQClassroomMainChannelsCell::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<platform::ScrollView>();
    scrollView_->setShowsHorizontalScrollIndicator(false);
  }
  return scrollView_;
}

void YQClassroomMainChannelsCell::setChannels(const Channels& channels) {
  // hasChannels_ lets the first call through even when its list is empty. Two null entries count
  // as equal; a null and a channel don't.
  const bool equal =
      hasChannels_ && channels.size() == channels_.size() &&
      std::equal(channels.begin(), channels.end(), channels_.begin(),
                 [](const auto& a, const auto& b) { return a && b ? a->isEqual(*b) : a == b; });
  if (equal) return;
  channels_.clear();
  // Copies are kept because a caller may change its own models; with shared pointers the
  // comparison above would then set a model against itself and see no difference.
  for (const auto& channel : channels) channels_.push_back(channel ? channel->copy() : nullptr);
  hasChannels_ = true;
  updateScrollView();
}

void YQClassroomMainChannelsCell::updateScrollView() {
  for (const auto& view : channelViews_) view->removeFromSuperview();
  channelViews_.clear();
  auto self = std::static_pointer_cast<YQClassroomMainChannelsCell>(shared_from_this());
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    const auto& channel = channels_[i];
    auto view = std::make_shared<YQClassroomChannelView>();
    view->avatarButton()->setTag(static_cast<int>(i));
    view->nameLabel()->setText(shortName(channel ? channel->channel_name.value_or("") : ""));
    platform::ImageLoader::shared().setBackgroundImage(
        view->avatarButton(), channel ? channel->icon_img : std::nullopt,
        platform::ControlStateNormal, platform::Image::named("classroom-channel-icon"));
    view->avatarButton()->addTarget(self, &YQClassroomMainChannelsCell::subChannelAction,
                                    platform::ControlEventTouchUpInside);
    view->avatarButton()->setName("channel-" +
                                  (channel ? channel->channel_id.value_or("") : std::string()));
    scrollView()->addSubview(view);
    channelViews_.push_back(view);
    view->setNeedsUpdateConstraints();
  }
  // The row's constraints are made again for the new views.
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQClassroomMainChannelsCell::updateConstraints() {
  platform::TableViewCell::updateConstraints();
  // The scroll view's own edges are set once; the channel views below are remade on each pass, as
  // their number and neighbours change.
  if (!scrollConstrained_) {
    scrollConstrained_ = true;
    auto content = contentView();
    scrollView()->makeConstraints(
        [&](platform::ConstraintMaker& make) { make.edges().equalTo(content); });
  }
  const double gap = channelGap(platform::Display::main().size().width);
  auto scroll = scrollView();
  std::shared_ptr<YQClassroomChannelView> previous;
  for (std::size_t i = 0; i < channelViews_.size(); ++i) {
    const auto& view = channelViews_[i];
    const bool last = i + 1 == channelViews_.size();
    view->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(scroll);
      if (previous) {
        make.left().equalTo(previous->rightAnchor()).offset(gap);
      } else {
        make.left().equalTo(scroll).offset(kEdge);
      }
      // Pinning the last view's right edge as well closes the chain and so fixes the width of the
      // scrollable content. With 70 wide views on a 375 wide screen, the second starts 102 after
      // the first.
      if (last) make.right().equalTo(scroll).offset(-kEdge);
    });
    previous = view;
  }
  scroll->setNeedsUpdateConstraints();
}

void YQClassroomMainChannelsCell::subChannelAction(platform::Control& sender) {
  const int index = sender.tag();
  // A tag outside the list is ignored, and so is a null entry, whose button is still shown but
  // without a name. The receiver gets a copy, which keeps the list held for comparison apart from
  // it.
  if (index < 0 || index >= static_cast<int>(channels_.size())) return;
  if (didSelectedChannel && channels_[index]) didSelectedChannel(channels_[index]->copy());
}
