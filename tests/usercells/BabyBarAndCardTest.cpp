/*
 * Checks the bar of children used as a filter, the card for one child and the parsing of the
 * homepage record. The bar tests build children from JSON, hand them to the bar in a shown screen,
 * tap entries by name and read back the highlight and the reports made through the two blocks. The
 * card tests fill a cell from one record and read its texts, colours and ring geometry. The record
 * test needs no screen and works on JSON alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TimelineTestWorld.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"
#include "records/YQBabyModel.h"
#include "records/YQUserHomePageModel.h"
#include "usercells/YQUserDiaryBabyBarView.h"
#include "usercells/YQUserDiaryBabyView.h"
#include "usercells/YQUserHomepageBabyProfileCell.h"

using nlohmann::json;

namespace {

const platform::Color kPink = platform::Color::rgb(255, 177, 177);

// Ids count up from 11 and names from 0, so a count of 3 gives 11, 12 and 13, named 孩子1 and 孩子2
// from the second on. The first child loses its name to cover the blank label, and no child has an
// avatar.
std::vector<std::shared_ptr<YQBabyModel>> filterChildren(int count) {
  std::vector<std::shared_ptr<YQBabyModel>> list;
  for (int i = 0; i < count; ++i) {
    json child = {{"baby_id", std::to_string(11 + i)}, {"name", "孩子" + std::to_string(i)}};
    if (i == 0) child.erase("name");
    list.push_back(YQBabyModel::fromJSON(child));
  }
  return list;
}

// A bar 375 × 88 in a shown screen, so that taps land through the hit test.
struct BarWorld : usertest::SignedInWorld {
  // The argument picks the text of the leading entry: true reads as all articles, and the default,
  // tested further down, as all diaries.
  std::shared_ptr<YQUserDiaryBabyBarView> bar = std::make_shared<YQUserDiaryBabyBarView>(true);
  std::vector<int> reported;
  int allReports = 0;

  explicit BarWorld(bool withBlocks = true) {
    auto screen = std::make_shared<platform::ViewController>();
    show(screen);
    screen->view()->addSubview(bar);
    bar->setFrame({0, 100, 375, 88});
    if (withBlocks) {
      bar->selectedAt = [this](int index) { reported.push_back(index); };
      bar->selectedAll = [this] { ++allReports; };
    }
  }
  // Entry 0 is the one for all children, so the child at index i sits at entry i + 1.
  double left(std::size_t entry) const { return bar->babyViews()[entry]->frame().origin.x; }
  double right(std::size_t entry) const {
    const auto frame = bar->babyViews()[entry]->frame();
    return frame.origin.x + frame.size.width;
  }
};

// Few entries are set 40 apart and many 22 apart, with the same space after the last one. With one
// child the first entry runs from 22 to 82, so the next starts at 122. With five children the gap
// falls to 22.
TEST(BabyBarTest, EntriesAreSpacedByTheirCount) {
  BarWorld world;
  // Without children there is nothing to filter, so even the entry for all is left out.
  world.bar->updateWithBabies({});
  EXPECT_TRUE(world.bar->babyViews().empty());
  EXPECT_TRUE(world.reported.empty());

  world.bar->updateWithBabies(filterChildren(1));
  world.driver.settle();
  ASSERT_EQ(world.bar->babyViews().size(), 2u);
  EXPECT_EQ(world.bar->babyViews()[0]->nameLabel()->text(), "全部文章");
  EXPECT_EQ(world.left(0), 22);
  EXPECT_EQ(world.right(0), 82);
  EXPECT_EQ(world.left(1), 122);
  EXPECT_EQ(world.bar->scrollView()->contentSize().width, world.right(1) + 40);
  EXPECT_TRUE(world.bar->babyViews()[0]->highlighted());
  // A child without a name shows one blank, without an avatar the placeholder.
  EXPECT_EQ(world.bar->babyViews()[1]->nameLabel()->text(), " ");
  EXPECT_EQ(world.bar->babyViews()[1]->avatarView()->image()->name(), "user-baby-avatar");

  world.bar->updateWithBabies(filterChildren(5));
  world.driver.settle();
  ASSERT_EQ(world.bar->babyViews().size(), 6u);
  EXPECT_EQ(world.left(1) - world.right(0), 22);
  EXPECT_EQ(world.bar->scrollView()->contentSize().width, world.right(5) + 22);
  // Wider than the bar's 375 points, so six entries can be scrolled.
  EXPECT_GT(world.bar->scrollView()->contentSize().width, 375);
  // Building the bar highlights the entry for all, but that is not a choice by the user and must
  // not be reported.
  EXPECT_TRUE(world.reported.empty());
  EXPECT_EQ(world.allReports, 0);
}

TEST(BabyBarTest, TapsReportAndMoveTheHighlight) {
  BarWorld world;
  world.bar->updateWithBabies(filterChildren(3));
  world.driver.settle();
  ASSERT_TRUE(world.driver.tapName("baby-12"));
  // Id 12 is the second child, so index 1 is reported while the highlight lands on entry 2.
  EXPECT_EQ(world.reported, (std::vector<int>{1}));
  EXPECT_EQ(world.bar->selectedIndex(), 1);
  const auto& entries = world.bar->babyViews();
  EXPECT_TRUE(entries[2]->highlighted());
  EXPECT_FALSE(entries[2]->highlightedView()->isHidden());
  EXPECT_EQ(entries[2]->nameLabel()->textColor(), kPink);
  EXPECT_EQ(entries[0]->nameLabel()->textColor(), platform::Color::rgb(51, 51, 51));
  // Names do not react; the all entry reports each time.
  EXPECT_FALSE(world.driver.tap("孩子1"));
  ASSERT_TRUE(world.driver.tapName("baby-all"));
  ASSERT_TRUE(world.driver.tapName("baby-all"));
  EXPECT_EQ(world.allReports, 2);
  EXPECT_EQ(world.bar->selectedIndex(), YQUserDiaryBabyBarView::kAllIndex);
  EXPECT_TRUE(entries[0]->highlighted());
  // A rebuild while a child is chosen highlights all again without a report.
  ASSERT_TRUE(world.driver.tapName("baby-11"));
  world.bar->updateWithBabies(filterChildren(3));
  EXPECT_TRUE(world.bar->babyViews()[0]->highlighted());
  // The 0 comes from the tap on child 11. The rebuild after it adds nothing to either count.
  EXPECT_EQ(world.reported, (std::vector<int>{1, 0}));
  EXPECT_EQ(world.allReports, 2);
}

// A tap on a child moves the highlight only when there is a block to report to. Neither block is
// set here, so the entry for all keeps the highlight after both taps.
TEST(BabyBarTest, WithoutBlocksAChildTapKeepsTheHighlight) {
  BarWorld world(false);
  world.bar->updateWithBabies(filterChildren(2));
  world.driver.settle();
  ASSERT_TRUE(world.driver.tapName("baby-12"));
  EXPECT_EQ(world.bar->selectedIndex(), YQUserDiaryBabyBarView::kAllIndex);
  // The all entry's identity is never a child's index.
  ASSERT_TRUE(world.driver.tapName("baby-11"));
  EXPECT_TRUE(world.bar->babyViews()[0]->highlighted());
  EXPECT_FALSE(world.bar->babyViews()[1]->highlighted());
}

TEST(BabyBarTest, TheDiaryBarReadsAllDiaries) {
  auto bar = std::make_shared<YQUserDiaryBabyBarView>();
  bar->updateWithBabies(filterChildren(1));
  EXPECT_EQ(bar->babyViews()[0]->nameLabel()->text(), "全部日记");
}

// ---- Child card

std::shared_ptr<YQUserHomepageBabyProfileCell> card(const json& child) {
  auto cell = std::make_shared<YQUserHomepageBabyProfileCell>(
      platform::TableViewCellStyle::Default, YQUserHomepageBabyProfileCell::reuseIdentifier());
  // Positions on the card are counted from its right edge, so the geometry checks rely on this
  // width of 375.
  cell->setFrame({0, 0, 375, 210});
  cell->updateWithModel(YQBabyModel::fromJSON(child));
  return cell;
}

TEST(BabyCardTest, ShowsTheChild) {
  usertest::SignedInWorld world;
  auto cell = card({{"name", "Leo"},
                    {"age", 5},
                    {"sex", "1"},
                    {"read_count", "12"},
                    {"days", 30},
                    {"read_rank", "80%"}});
  EXPECT_EQ(cell->nameDescLabel()->text(), "Leo");
  EXPECT_EQ(cell->ageDescLabel()->text(), "5");
  EXPECT_EQ(cell->sexDescLabel()->text(), "男");
  EXPECT_EQ(cell->readCountLabel()->text(), "12本");
  EXPECT_EQ(cell->daysCountLabel()->text(), "30天");
  EXPECT_EQ(cell->rankLabel()->text(), "超过了\n80%的宝贝");
  // The rank in the theme colour, counted in UTF-16 units: "超过了\n" is four.
  const auto& text = *cell->rankLabel()->attributedText();
  // Units 4 to 6 hold "80%". Unit 7 begins the text after it and unit 2 belongs to the text before
  // it, so the colour is shown to stay within the rank.
  EXPECT_EQ(text.attributesAt(4).foregroundColor, yq_themeColor());
  EXPECT_EQ(text.attributesAt(6).foregroundColor, yq_themeColor());
  EXPECT_EQ(text.attributesAt(7).foregroundColor, platform::Color::rgb(51, 51, 51));
  EXPECT_EQ(text.attributesAt(2).foregroundColor, platform::Color::rgb(51, 51, 51));
  // Ring and arc around the rank text, centred at W − 67, 145.
  EXPECT_EQ(cell->cycleLayer()->frame(), (platform::Rect{375 - 67 - 45, 100, 90, 90}));
  EXPECT_EQ(cell->rankLayer()->frame(), cell->cycleLayer()->frame());
  EXPECT_EQ(cell->rankLayer()->strokeColor(), yq_themeColor());
  const auto& arc = cell->rankLayer()->path().elements().at(0);
  EXPECT_DOUBLE_EQ(arc.startAngle, -std::numbers::pi / 2);
  // The arc starts at the top, at -π/2, and covers 80% of a full turn: 1.6π - 0.5π ends it at
  // 1.1π.
  EXPECT_DOUBLE_EQ(arc.endAngle, 0.8 * 2 * std::numbers::pi - std::numbers::pi / 2);
  const auto rankCenter = cell->rankLabel()->frame().center();
  EXPECT_EQ(rankCenter, (platform::Point{375 - 67, 145}));
}

// Only "1" reads as 男; "2", "3" and a missing value all read as 女. A rank above 100 is kept as it
// is, so 150% gives 150, and a rank without a number counts as 0.
TEST(BabyCardTest, SexRankAndBlanks) {
  usertest::SignedInWorld world;
  struct Case {
    json child;
    std::string sex;
    double percent;
  };
  const Case cases[] = {{{{"sex", "2"}, {"read_rank", "0%"}}, "女", 0},
                        {{{"sex", "3"}, {"read_rank", "100%"}}, "女", 100},
                        {{{"read_rank", "150%"}}, "女", 150},
                        {{{"sex", "1"}, {"read_rank", "很多"}}, "男", 0}};
  for (const auto& c : cases) {
    auto cell = card(c.child);
    EXPECT_EQ(cell->sexDescLabel()->text(), c.sex);
    // The expected angle comes from the card's own function, so this tests how the percentage is
    // read from the text, not the formula.
    EXPECT_DOUBLE_EQ(cell->currentEndAngle(), YQUserHomepageBabyProfileCell::endAngle(c.percent));
    EXPECT_EQ(cell->nameDescLabel()->text(), " ");
    // A missing age leaves an empty text, unlike a missing name, which leaves one blank.
    EXPECT_EQ(cell->ageDescLabel()->text(), "");
  }
  // A full turn from -π/2 ends at 2π - π/2 = 3π/2. Anything less would leave a gap in the ring at
  // 100%, while running past the start is allowed.
  EXPECT_GE(YQUserHomepageBabyProfileCell::endAngle(100), 3 * std::numbers::pi / 2);
  // Without a rank the card shows 80%, and the child keeps it.
  auto child = YQBabyModel::fromJSON({{"name", "Mia"}});
  auto cell = std::make_shared<YQUserHomepageBabyProfileCell>(
      platform::TableViewCellStyle::Default, YQUserHomepageBabyProfileCell::reuseIdentifier());
  cell->updateWithModel(child);
  // The default is written into the record itself, so other holders of the same child see it as
  // well.
  EXPECT_EQ(child->readRank, "80%");
  EXPECT_EQ(cell->rankLabel()->text(), "超过了\n80%的宝贝");
}

// ---- Homepage record

TEST(HomePageModelTest, MapsProfileCountersAndChildren) {
  // User fields lie one level down under userInfo, while the friend status and the children stand
  // beside it. Numbers become text, so a count of 12 is read as "12".
  auto model = YQUserHomePageModel::fromJSON(
      {{"userInfo",
        {{"user_id", "1002"},
         {"user_name", "lily"},
         {"is_columnist", 1},
         {"content_count", 12},
         {"follow_count", 3}}},
       {"friend_status", 3},
       {"babyInfo", json::array({{{"baby_id", "21"}, {"name", "Leo"}}})}});
  ASSERT_TRUE(model);
  EXPECT_EQ(model->user_id, "1002");
  EXPECT_EQ(model->is_columnist, "1");
  EXPECT_EQ(model->contentCount, "12");
  EXPECT_EQ(model->friend_status, "3");
  ASSERT_EQ(model->babies.size(), 1u);
  // Null, an object, a plain text and a list whose child has an unusable id must each cost only
  // the children: the record is still returned, with an empty list.
  for (const json& babies :
       {json(nullptr), json::object(), json("Leo"), json::array({{{"baby_id", json::array()}}})}) {
    auto odd =
        YQUserHomePageModel::fromJSON({{"userInfo", {{"user_id", "1"}}}, {"babyInfo", babies}});
    ASSERT_TRUE(odd) << babies;
    EXPECT_TRUE(odd->babies.empty()) << babies;
  }
}

}  // namespace
