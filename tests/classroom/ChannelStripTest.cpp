/*
 * Exercises the cell that shows channels side by side in a scroll view: how names are cut, when
 * its channel views are rebuilt, how they are spaced and what a tap hands over. The tests build
 * records with stripChannels and, apart from the name test, put a cell on a screen through
 * shownStrip. They then read the cell's views or tap a channel by its name on screen, "channel-"
 * plus its id.
 */
#include <gtest/gtest.h>

#include "ClassroomFixture.h"
#include "classroom/YQClassroomChannelView.h"
#include "classroom/YQClassroomMainChannelsCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "records/YQChannelModel.h"

using Strip = YQClassroomMainChannelsCell;

namespace {
// Ids count from 1, so "channel-2" is index 1 of the list. Two calls with one count give records
// that are equal in value but separate objects, which the equal-list test depends on.
Strip::Channels stripChannels(int count) {
  Strip::Channels channels;
  for (int i = 1; i <= count; ++i) {
    auto channel = std::make_shared<YQChannelModel>();
    channel->channel_id = std::to_string(i);
    channel->channel_name = "频道" + std::to_string(i);
    channel->icon_img = "https://img.example/icon" + std::to_string(i) + ".png";
    channels.push_back(channel);
  }
  return channels;
}

std::shared_ptr<Strip> shownStrip(ClassroomFixture& f, const Strip::Channels& channels) {
  auto screen = std::make_shared<platform::ViewController>();
  auto strip =
      std::make_shared<Strip>(platform::TableViewCellStyle::Default, Strip::reuseIdentifier());
  strip->setFrame({0, 100, f.window->bounds().width(), 96});
  screen->view()->addSubview(strip);
  strip->setChannels(channels);
  f.show(screen);
  return strip;
}
}  // namespace

// Lengths are counted in UTF-16 units, not bytes or characters. The picture character is one pair:
// after "abcd" it would take units 5 and 6 and is dropped, after "abc" it takes 4 and 5 and stays.
// In the last case the literal is split before "d" because a hex escape would otherwise swallow
// that letter as one more digit.
TEST(ChannelStrip, NamesAreCutToFiveUnitsWithoutSplittingAPair) {
  struct Case {
    std::string name, shown;
  };
  for (const Case& c : {Case{"", ""}, Case{"绘本乐园啊", "绘本乐园啊"}, Case{"Picture", "Pictu"},
                        Case{"绘本乐园啊哈哈", "绘本乐园啊"},
                        // A pair at units 5 and 6 is dropped whole, not cut in half.
                        Case{"abcd\xF0\x9F\x93\x9A", "abcd"},
                        Case{"abc\xF0\x9F\x93\x9A"
                             "d",
                             "abc\xF0\x9F\x93\x9A"}}) {
    EXPECT_EQ(Strip::shortName(c.name), c.shown) << c.name;
  }
}

TEST(ChannelStrip, AnEqualListKeepsItsViewsAndAChangedOneRebuildsThem) {
  ClassroomFixture f;
  auto channels = stripChannels(3);
  auto strip = shownStrip(f, channels);
  // A copy of the pointers, so comparing it later tests for the same view objects. It also keeps
  // the old views alive, so a rebuilt view cannot turn up at an old address.
  auto first = strip->channelViews();
  ASSERT_EQ(first.size(), 3u);
  // Equal by value, not the same records.
  strip->setChannels(stripChannels(3));
  EXPECT_EQ(strip->channelViews(), first);
  auto changed = stripChannels(3);
  changed[2]->icon_img = "https://img.example/other.png";
  strip->setChannels(changed);
  ASSERT_EQ(strip->channelViews().size(), 3u);
  // The third channel's picture changed, yet the first view is new too: a difference in one record
  // replaces views of unchanged ones.
  EXPECT_NE(strip->channelViews()[0], first[0]);
  strip->setChannels({});
  EXPECT_TRUE(strip->channelViews().empty());
}

TEST(ChannelStrip, ChannelsStartFifteenInWithGapsByScreenWidth) {
  for (double width : {320.0, 375.0, 414.0}) {
    SCOPED_TRACE(width);
    ClassroomFixture f({width, 736});
    auto strip = shownStrip(f, stripChannels(3));
    f.driver.layout();
    const auto& views = strip->channelViews();
    const double gap = width < 414 ? 32 : 50;
    EXPECT_DOUBLE_EQ(Strip::channelGap(width), gap);
    EXPECT_DOUBLE_EQ(views[0]->frame().minX(), 15);
    EXPECT_DOUBLE_EQ(views[1]->frame().minX() - views[0]->frame().maxX(), gap);
    EXPECT_DOUBLE_EQ(views[2]->frame().minX() - views[1]->frame().maxX(), gap);
    // The content ends 15 past the last view. With three views at the least width of 70 on a 375
    // screen that makes 15 + 3 * 70 + 2 * 32 + 15 = 304.
    EXPECT_DOUBLE_EQ(strip->scrollView()->contentSize().width, views[2]->frame().maxX() + 15);
    EXPECT_GE(views[0]->frame().width(), 70);
    EXPECT_DOUBLE_EQ(views[0]->avatarButton()->frame().width(), 70);
  }
}

TEST(ChannelStrip, ATapHandsOverACopyOfItsChannel) {
  ClassroomFixture f;
  auto channels = stripChannels(3);
  channels[1]->icon_img.reset();
  auto strip = shownStrip(f, channels);
  std::vector<std::shared_ptr<YQChannelModel>> tapped;
  // Without a handler a tap does nothing.
  EXPECT_TRUE(f.driver.tapName("channel-2"));
  strip->didSelectedChannel = [&](std::shared_ptr<YQChannelModel> c) { tapped.push_back(c); };
  EXPECT_TRUE(f.driver.tapName("channel-2"));
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_TRUE(tapped[0]->isEqual(*channels[1]));
  // The handler gets a record equal to the channel but not the object the strip holds, so changing
  // it leaves the strip's own record alone.
  EXPECT_NE(tapped[0], strip->channels()[1]);
  EXPECT_EQ(strip->channelViews()[1]->nameLabel()->text(), "频道2");
  // A channel without a picture shows the placeholder.
  EXPECT_EQ(strip->channelViews()[1]->avatarButton()->backgroundImage()->name(),
            "classroom-channel-icon");
  // A tag outside the list is ignored.
  auto stray = platform::Button::make();
  stray->setTag(7);
  strip->subChannelAction(*stray);
  EXPECT_EQ(tapped.size(), 1u);
}
