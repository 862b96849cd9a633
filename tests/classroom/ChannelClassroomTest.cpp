/*
 * Checks the channel grid: how it gets its age channels, splits the sub-channels of the chosen one
 * into book lists and channels, keeps a copy per account and lets the user change the age. An
 * opening grid asks the service for the age channels, then for the children of the chosen one.
 * With a stored copy it shows that first and asks two seconds later. The copy is saved when
 * another screen covers the grid, so tests about it push a screen before opening a second grid. A
 * later answer registered for a path replaces the earlier one.
 */
#include <gtest/gtest.h>

#include "ClassroomFixture.h"
#include "classroom/YQBookListViewController.h"
#include "classroom/YQChannelDropdownCell.h"
#include "classroom/YQChannelTitleButton.h"
#include "classroom/YQClassroomItemCell.h"
#include "classroom/YQClassroomSectionHeaderView.h"
#include "classroom/YQClassroomViewController.h"
#include "classroom/YQSelectBabyAgeViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TextMetrics.h"
#include "records/YQChannelModel.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using Grid = YQClassroomViewController;

namespace {
json ageChannel(const std::string& id, const std::string& name, bool isDefault) {
  return {{"channel_id", id},
          {"channel_name", name},
          {"is_default", isDefault ? "1" : "0"},
          {"icon_img", "https://img.example/age" + id + ".png"}};
}

// A null argument leaves the field out altogether, so a test can tell an absent is_booksheet from
// "0".
json subChannel(const std::string& id, const json& booksheet, const json& cover) {
  json channel = {{"channel_id", id}, {"channel_name", "子频道" + id}};
  if (!booksheet.is_null()) channel["is_booksheet"] = booksheet;
  if (!cover.is_null()) channel["cover_img"] = cover;
  return channel;
}

// The first name has blanks around it for the check of the trimmed title. The default channel is
// marked in the list and repeated as default_channel; with an id other than "1" or "2" the answer
// has neither.
void answerAges(ClassroomFixture& f, const std::string& defaultId = "1") {
  json answer = {
      {"items",
       {ageChannel("1", " 0-3岁 ", defaultId == "1"), ageChannel("2", "3-6岁", defaultId == "2")}}};
  if (defaultId == "1") answer["default_channel"] = ageChannel("1", " 0-3岁 ", true);
  if (defaultId == "2") answer["default_channel"] = ageChannel("2", "3-6岁", true);
  f.service.on("GET", "/syw/v2/channels/parents", FakeAnswer::json(answer));
}

void answerChildren(ClassroomFixture& f, const std::string& id, std::vector<json> items) {
  // The explicit json() turns the vector into an array, so no items become an empty list and not
  // null.
  f.service.on("GET", "/syw/v2/channels/" + id + "/children",
               FakeAnswer::json({{"items", json(std::move(items))}}));
}

// Does not settle, so a caller can look at the grid before the service has answered; the tests
// about the stored copy depend on that.
std::shared_ptr<Grid> openGrid(ClassroomFixture& f) {
  auto grid = std::make_shared<Grid>();
  f.show(platform::NavigationController::make(grid));
  return grid;
}

std::vector<std::string> idsOf(const Grid::Channels& channels) {
  std::vector<std::string> ids;
  for (const auto& c : channels) ids.push_back(c->channel_id.value_or(""));
  return ids;
}
}  // namespace

// The width of a book list item is the screen's less 21: 375 gives 354 and 414 gives 393. Channels
// share the screen less 30 between two: (375 - 30) / 2 = 172.5 and (320 - 30) / 2 = 145.
TEST(ChannelClassroom, ItemSizesFollowTheScreenWidth) {
  auto books = Grid::sizeForOfferBookItem(375);
  EXPECT_DOUBLE_EQ(books.width, 354);
  EXPECT_NEAR(books.height, 149.577, 1e-3);
  auto channel = Grid::sizeForChannelItem(375);
  EXPECT_DOUBLE_EQ(channel.width, 172.5);
  EXPECT_NEAR(channel.height, 119.531, 1e-3);
  EXPECT_DOUBLE_EQ(Grid::sizeForChannelItem(320).width, 145);
  EXPECT_DOUBLE_EQ(Grid::sizeForOfferBookItem(414).width, 393);
}

TEST(ChannelClassroom, AFirstVisitLoadsTheDefaultAgeChannelAndSortsItsSubChannels) {
  ClassroomFixture f;
  answerAges(f);
  // Only the exact text "1" makes a book list. "0", an absent field and " 1" with its blank all
  // count as channels, so a and d go to the first group and b, c and e to the second, in the order
  // of the answer.
  answerChildren(
      f, "1",
      {subChannel("a", "1", "https://img.example/a.png"),
       subChannel("b", "0", "https://img.example/b.png"),
       subChannel("c", nullptr, "https://img.example/c.png"),
       subChannel("d", "1", "https://img.example/d.png"), subChannel("e", " 1", nullptr)});
  auto grid = openGrid(f);
  f.settle();
  EXPECT_EQ(idsOf(grid->bookList()), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(idsOf(grid->channels()), (std::vector<std::string>{"b", "c", "e"}));
  EXPECT_EQ(grid->selectedBabyChannel()->channel_id, "1");
  // The title shows the trimmed name, the button as wide as it plus 40.
  auto title = grid->channelDropdown();
  EXPECT_EQ(grid->navigationItem()->titleView(), title);
  EXPECT_EQ(title->attributedTitle()->string(), "0-3岁");
  // The insets put the image behind the name: the text moves 20 to the left and the image by the
  // text's width plus 20 to the right.
  const double w = YQChannelTitleButton::titleWidth("0-3岁");
  EXPECT_DOUBLE_EQ(title->frame().width(), w + 40);
  EXPECT_DOUBLE_EQ(title->frame().height(), 44);
  EXPECT_DOUBLE_EQ(title->imageEdgeInsets().left, w + 20);
  EXPECT_DOUBLE_EQ(title->titleEdgeInsets().left, -20);
  EXPECT_TRUE(f.driver.findText("书单"));
  EXPECT_TRUE(f.driver.findText("频道"));
  // An item without a cover shows the placeholder and its own name.
  auto item = std::dynamic_pointer_cast<YQClassroomItemCell>(
      grid->collectionView()->cellForItemAtIndexPath({1, 2}));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->channelLabel()->text(), "子频道e");
  EXPECT_EQ(item->coverView()->image()->name(), "classroom-channel-default");

  // An item opens its book list.
  EXPECT_TRUE(f.driver.tapName("channel-b"));
  f.driver.settle();
  auto books = std::dynamic_pointer_cast<YQBookListViewController>(
      grid->navigationController()->topViewController());
  ASSERT_TRUE(books);
  EXPECT_EQ(books->channelModel()->channel_id, "b");
}

// An empty group gets no section and no heading, so the index of a section depends on what was
// loaded. Taking the last item away leaves no section at all.
TEST(ChannelClassroom, OnlyOneGroupMakesOneSection) {
  ClassroomFixture f;
  answerAges(f);
  answerChildren(f, "1", {subChannel("b", "0", "https://img.example/b.png")});
  auto grid = openGrid(f);
  f.settle();
  EXPECT_EQ(grid->collectionView()->numberOfSections(), 1);
  EXPECT_FALSE(f.driver.findText("书单"));
  EXPECT_TRUE(f.driver.findText("频道"));
  answerChildren(f, "1", {});
  grid->refreshChannels();
  f.settle();
  EXPECT_EQ(grid->collectionView()->numberOfSections(), 0);
}

TEST(ChannelClassroom, TheCachedGridShowsAtOnceAndTheServiceReplacesItTwoSecondsLater) {
  ClassroomFixture f;
  answerAges(f);
  answerChildren(f, "1", {subChannel("b", "0", "https://img.example/b.png")});
  answerChildren(f, "2",
                 {subChannel("x", "1", "https://img.example/x.png"),
                  subChannel("y", "0", "https://img.example/y.png")});
  {
    auto grid = openGrid(f);
    f.settle();
    // The other age channel is chosen, then another screen comes over it.
    auto other = grid->babyAges()[1];
    grid->selectBabyAgeChannel(other);
    f.settle();
    EXPECT_EQ(idsOf(grid->bookList()), (std::vector<std::string>{"x"}));
    grid->navigationController()->pushViewController(std::make_shared<platform::ViewController>(),
                                                     false);
    f.driver.settle();
  }
  // Four stored objects make up the copy of one account. The grid opened next gets both groups and
  // the chosen age channel back from storage.
  EXPECT_EQ(YQDBManager::manager().objectsAtTable(Grid::kLocalTable).value().size(), 4u);
  const auto asked = f.count("GET", "/syw/v2/channels/parents");
  auto grid = openGrid(f);
  EXPECT_EQ(idsOf(grid->bookList()), (std::vector<std::string>{"x"}));
  EXPECT_EQ(idsOf(grid->channels()), (std::vector<std::string>{"y"}));
  EXPECT_EQ(grid->selectedBabyChannel()->channel_id, "2");
  EXPECT_EQ(grid->channelDropdown()->attributedTitle()->string(), "3-6岁");
  // At 1.9 s nothing has been asked yet; at 2.1 s the request has gone out.
  f.driver.advance(1.9);
  EXPECT_EQ(f.count("GET", "/syw/v2/channels/parents"), asked);
  f.driver.advance(0.2);
  f.settle();
  EXPECT_EQ(f.count("GET", "/syw/v2/channels/parents"), asked + 1);
  // The service's default age channel is back.
  EXPECT_EQ(grid->selectedBabyChannel()->channel_id, "1");
  EXPECT_EQ(idsOf(grid->channels()), (std::vector<std::string>{"b"}));
}

// The stored copy belongs to the account it was made for: the next account starts from the
// service, and the first finds its own choice again.
TEST(ChannelClassroom, EachAccountReadsOnlyItsOwnStoredCopy) {
  ClassroomFixture f;
  answerAges(f);
  answerChildren(f, "1", {subChannel("b", "0", "https://img.example/b.png")});
  answerChildren(f, "2", {subChannel("y", "0", "https://img.example/y.png")});
  // Covering the grid makes it save its copy under the current account, so this has to come before
  // the account is changed.
  auto leave = [&](const std::shared_ptr<Grid>& grid) {
    grid->navigationController()->pushViewController(std::make_shared<platform::ViewController>(),
                                                     false);
    f.driver.settle();
  };
  {
    auto grid = openGrid(f);
    f.settle();
    grid->selectBabyAgeChannel(grid->babyAges()[1]);
    f.settle();
    leave(grid);
  }
  YQGlobalConfig::saveUserId("2002");
  {
    const auto asked = f.count("GET", "/syw/v2/channels/parents");
    auto grid = openGrid(f);
    f.settle();
    // Nothing of the other account's copy (its chosen "3-6岁", the service asked 2 s later).
    EXPECT_EQ(f.count("GET", "/syw/v2/channels/parents"), asked + 1) << "asked at once";
    ASSERT_TRUE(grid->selectedBabyChannel());
    EXPECT_EQ(grid->selectedBabyChannel()->channel_id, "1");
    EXPECT_EQ(idsOf(grid->channels()), (std::vector<std::string>{"b"}));
    leave(grid);
  }
  // By now the second account has left a grid with channel 1 chosen. The grid below is not
  // settled, so channel 2 can come only from the first account's copy.
  YQGlobalConfig::saveUserId("1001");
  auto grid = openGrid(f);
  ASSERT_TRUE(grid->selectedBabyChannel());
  EXPECT_EQ(grid->selectedBabyChannel()->channel_id, "2");
  EXPECT_EQ(idsOf(grid->channels()), (std::vector<std::string>{"y"}));
}

// Stored book lists alone do not count as a copy to show first: the service is asked at once
// instead of after two seconds. The clock is not moved here, so a delayed request would not be
// counted.
TEST(ChannelClassroom, CachedBookListsWithoutChannelsLoadAtOnce) {
  ClassroomFixture f;
  auto& db = YQDBManager::manager();
  auto list = std::make_shared<YQChannelModel>();
  list->channel_id = "q";
  db.insertObject(YQDBObject(std::vector<std::shared_ptr<YQChannelModel>>{list}), "bookList_1001",
                  Grid::kLocalTable);
  answerAges(f);
  answerChildren(f, "1", {});
  auto grid = openGrid(f);
  f.settle();
  EXPECT_EQ(f.count("GET", "/syw/v2/channels/parents"), 1u);
}

// Copies every account once shared are removed at the first save, and only once: the account's
// own copy is what a later open reads.
TEST(ChannelClassroom, TheFirstSaveRemovesTheCopiesOnceSharedByEveryAccount) {
  ClassroomFixture f;
  auto& db = YQDBManager::manager();
  auto shared = std::make_shared<YQChannelModel>();
  shared->channel_id = "old";
  // These are the bare keys, without a user id behind them, under which the shared copies lie.
  for (const char* key : {Grid::kAgesKey, Grid::kBookListKey, Grid::kChannelsKey}) {
    db.insertObject(YQDBObject(std::vector<std::shared_ptr<YQChannelModel>>{shared}), key,
                    Grid::kLocalTable);
  }
  answerAges(f);
  answerChildren(f, "1", {subChannel("b", "0", "https://img.example/b.png")});
  {
    auto grid = openGrid(f);
    f.settle();
    // Leaving the screen saves its copy.
    grid->navigationController()->pushViewController(std::make_shared<platform::ViewController>(),
                                                     false);
    f.driver.settle();
  }
  for (const char* key : {Grid::kAgesKey, Grid::kBookListKey, Grid::kChannelsKey}) {
    EXPECT_TRUE(db.objectForKey(key, Grid::kLocalTable).isAbsent()) << key;
  }
  EXPECT_TRUE(db.objectForKey("channels_1001", Grid::kLocalTable).isFound());
  // This flag is what keeps the removal from running again at later saves.
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(Grid::kSharedCopiesRemovedKey));
}

TEST(ChannelClassroom, FailuresKeepTheListsAndRefreshEndsWithItsLastRequest) {
  ClassroomFixture f;
  answerAges(f);
  answerChildren(f, "1", {subChannel("b", "0", "https://img.example/b.png")});
  auto grid = openGrid(f);
  f.settle();
  // The same path now fails, so the refresh ends in an error while the list of the first load is
  // there to be kept.
  f.service.on("GET", "/syw/v2/channels/1/children", FakeAnswer::json({}, 500));
  // Started by hand, as a pull would do it; refreshChannels() has to end it even though its
  // request fails.
  grid->refreshControl()->beginRefreshing();
  grid->refreshChannels();
  f.settle();
  f.driver.advance(0.1);
  EXPECT_TRUE(f.shownMessage(Grid::kLoadFailed));
  EXPECT_EQ(idsOf(grid->channels()), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(grid->refreshControl()->isRefreshing());
}

TEST(ChannelClassroom, ARefreshWithoutAgeChannelRunsTheFullLoadAndEndsWhenItFails) {
  ClassroomFixture f;
  f.service.on("GET", "/syw/v2/channels/parents", FakeAnswer::json({}, 500));
  auto grid = openGrid(f);
  f.settle();
  EXPECT_FALSE(grid->selectedBabyChannel());
  EXPECT_FALSE(grid->navigationItem()->titleView());
  grid->refreshControl()->beginRefreshing();
  grid->refreshChannels();
  f.settle();
  // One request came from opening the grid and one from the refresh: with no age channel chosen
  // there are no children to ask for, so it starts from the parents again.
  EXPECT_EQ(f.count("GET", "/syw/v2/channels/parents"), 2u);
  EXPECT_FALSE(grid->refreshControl()->isRefreshing());
}

TEST(ChannelClassroom, TheDropDownChoosesAnAgeChannelAndClosesWithoutOne) {
  ClassroomFixture f;
  answerAges(f);
  answerChildren(f, "1", {subChannel("b", "0", "https://img.example/b.png")});
  answerChildren(f, "2", {subChannel("x", "1", "https://img.example/x.png")});
  auto grid = openGrid(f);
  f.settle();
  auto opened = f.driver.tap(grid->channelDropdown());
  EXPECT_TRUE(opened) << opened.reason;
  f.driver.advance(1);
  // The drop-down is presented inside a navigation controller of its own, so it is reached through
  // topViewController().
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(
      grid->navigationController()->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->modalTransitionStyle(), platform::ModalTransitionStyle::CrossDissolve);
  auto dropdown =
      std::dynamic_pointer_cast<YQSelectBabyAgeViewController>(presented->topViewController());
  ASSERT_TRUE(dropdown);
  EXPECT_EQ(dropdown->selectedChannel()->channel_id, "1");
  EXPECT_EQ(dropdown->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(presented->navigationBar()->barTintColor(), YQSelectBabyAgeViewController::kListColor);
  auto row = std::dynamic_pointer_cast<YQChannelDropdownCell>(
      dropdown->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->contentView()->backgroundColor(), YQSelectBabyAgeViewController::kListColor);
  // The round picture is 40 x 40 whatever the picture's size, the name after it.
  row->layoutIfNeeded();
  EXPECT_EQ(row->imageView()->frame(), platform::Rect(15, 5, 40, 40));
  // A corner radius of half the 40 makes the picture a circle. The name begins at 15 + 40 + 15 =
  // 70.
  EXPECT_EQ(row->imageView()->layer().cornerRadius(), 20);
  EXPECT_DOUBLE_EQ(row->textLabel()->frame().minX(), 70);
  row->setSelected(true);
  EXPECT_EQ(row->contentView()->backgroundColor(), platform::Color::rgb(212, 125, 114));
  row->setSelected(false);

  EXPECT_TRUE(f.driver.tap("3-6岁"));
  // The drop-down takes the choice at once; the grid is checked after the dismissal and the load
  // of the children.
  EXPECT_EQ(dropdown->selectedChannel()->channel_id, "2");
  f.settle();
  f.driver.advance(1);
  EXPECT_FALSE(grid->navigationController()->presentedViewController());
  EXPECT_EQ(grid->selectedBabyChannel()->channel_id, "2");
  EXPECT_EQ(idsOf(grid->bookList()), (std::vector<std::string>{"x"}));

  // The same channel again loads its children again; the title closes without a choice.
  const auto asked = f.count("GET", "/syw/v2/channels/2/children");
  grid->selectBabyAgeChannel(grid->selectedBabyChannel());
  f.settle();
  EXPECT_EQ(f.count("GET", "/syw/v2/channels/2/children"), asked + 1);
  EXPECT_TRUE(f.driver.tap(grid->channelDropdown()));
  f.driver.advance(1);
  auto again = std::dynamic_pointer_cast<YQSelectBabyAgeViewController>(
      std::dynamic_pointer_cast<platform::NavigationController>(
          grid->navigationController()->presentedViewController())
          ->topViewController());
  ASSERT_TRUE(again);
  EXPECT_TRUE(f.driver.tap(again->channelDropdown()));
  f.driver.advance(1);
  EXPECT_FALSE(grid->navigationController()->presentedViewController());
  EXPECT_EQ(grid->selectedBabyChannel()->channel_id, "2");
}

TEST(ChannelClassroom, TheTitleButtonWithoutAChannelIsFortyWide) {
  ClassroomFixture f;
  auto dropdown = std::make_shared<YQSelectBabyAgeViewController>(Grid::Channels{});
  dropdown->setSelectedChannel(nullptr);
  // Without a channel the text width counts as 0, which leaves just the 40 that is otherwise added
  // to it.
  EXPECT_DOUBLE_EQ(dropdown->channelDropdown()->frame().width(), 40);
  EXPECT_FALSE(dropdown->channelDropdown()->attributedTitle());
  // The title is measured as a single line in the system font of size 17, within a width of 375.
  EXPECT_DOUBLE_EQ(
      YQChannelTitleButton::titleWidth("3-6岁"),
      platform::TextMetrics::boundingSize("3-6岁", platform::Font::system(17), 375, 1).width);
}
