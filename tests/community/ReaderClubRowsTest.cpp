/*
 * Shows community feed rows in a test window and compares their frames, texts, images and
 * callbacks with fixed numbers. A test patches a default record and hands it to the row world,
 * which turns it into a model, fills a cell with it and fits the cell to its content. Frames can
 * be compared only after that fitting, because a row's height follows from its texts and
 * constraints. The signed-in user, the screen size and the clock belong to the world, so it has to
 * exist before a cell is made or a width helper is asked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "community/YQReaderClubArticleCell.h"
#include "community/YQReaderClubAudioCell.h"
#include "community/YQReaderClubPictureCell.h"
#include "community/YQReaderClubTextCell.h"
#include "community/YQReaderClubVideoCell.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTheme.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

using nlohmann::json;

namespace {

// A row shown alone in a window as wide as the screen, at the height its constraints give.
struct RowWorld {
  // Members are built in this order and destroyed in reverse, so the home is there before the
  // driver and the window and outlives both.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;

  // Account 1001 is signed in while the default record belongs to user 2002, so a row counts as
  // somebody else's post unless a test changes user_id. The default width of 375 is the base of
  // most numbers below.
  explicit RowWorld(double width = 375) : driver(platform::Size{width, 667}) {
    YQGlobalConfig::saveUserId("1001");
    window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, {width, 667}});
    window->makeKeyAndVisible();
  }
  ~RowWorld() {
    // The destructor's body runs before the members go, so the windows are hidden while the driver
    // and the home still exist. It walks all the windows the application lists, which also covers
    // those that a test did not open through this struct.
    for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  }

  // Without a cell a new one is made; with a cell the record goes into that one, which is how a
  // test shows a reused row. Earlier cells are not taken out of the window, so several can lie at
  // the same place, and a test should tap the one it showed last.
  template <class Cell>
  std::shared_ptr<Cell> show(const json& record, std::shared_ptr<Cell> cell = nullptr) {
    if (!cell) {
      cell =
          std::make_shared<Cell>(platform::TableViewCellStyle::Subtitle, Cell::reuseIdentifier());
    }
    const double width = window->bounds().width();
    // The 44 is a starting height. The real one can be worked out only once the model's texts are
    // in the labels, which is why fit comes after updateWithModel.
    cell->setFrame({0, 0, width, 44});
    window->addSubview(cell);
    cell->updateWithModel(YQContentModel::fromJSON(record));
    fit(*cell);
    return cell;
  }
  void fit(platform::TableViewCell& cell) {
    const double width = window->bounds().width();
    // The height is rounded up to a whole point, so content of 138.5 points gets a row of 139 and
    // is not squeezed. Tests that compare a whole row's height have to count with this rounding.
    const double height = std::ceil(cell.contentView()->systemLayoutSizeFitting(width).height);
    cell.setFrame({0, 0, width, height});
    // The content view gets the same frame by hand, then the layout pass places the subviews, and
    // settling lets pending work finish before frames are read.
    cell.contentView()->setFrame({0, 0, width, height});
    cell.layoutIfNeeded();
    driver.settle();
  }
};

// A summary of `count` lines ("一" on each).
std::string lines(int count) {
  std::string text;
  // The break goes before each line except the first, so lines(3) holds three characters and two
  // breaks, with no empty fourth line that would upset the line counts. A count of 0 gives an
  // empty text.
  for (int i = 0; i < count; ++i) text += (i ? "\n" : "") + std::string("一");
  return text;
}

// The changes are applied as a JSON merge patch: a value replaces or adds its key, objects are
// merged key by key, arrays are replaced whole, and null removes the key. A test that passes null
// for summary therefore shows a record without a summary key, not one holding null.
json record(const json& changes = json::object()) {
  json item = {{"content_id", "7"},   {"content_type", "5"},      {"title", "A title"},
               {"summary", "Short"},  {"is_html", "0"},           {"user_id", "2002"},
               {"user_name", "Lily"}, {"pub_time", "昨天 20:00"}, {"praise", 3},
               {"comment_count", 2},  {"praise_status", 0},       {"friend_status", 0}};
  item.merge_patch(changes);
  return item;
}

// Both helpers read frames, which are in the superview's coordinates, so comparing two results
// makes sense only for views with the same parent.
double top(const std::shared_ptr<platform::View>& view) { return view->frame().minY(); }
double bottom(const std::shared_ptr<platform::View>& view) { return view->frame().maxY(); }

// The count has to ignore the label's own limit, because the toggle depends on how long the text
// would be if nothing were cut. Five lines in a label limited to 3 still count as 5, while a
// height of 40 brings the result down to 3. A label without text counts 0.
TEST(YQReaderClubBaseCell, CountsLinesOfTheWholeTextInTheGivenSize) {
  RowWorld world;
  platform::Label label;
  label.setFont(platform::Font::system(16));
  EXPECT_EQ(YQReaderClubBaseCell::numberLinesOfLabel(label, {304, 1000}), 0);
  label.setText(lines(5));
  label.setNumberOfLines(3);
  EXPECT_EQ(YQReaderClubBaseCell::numberLinesOfLabel(label, {304, 1000}), 5) << "not the limit";
  EXPECT_EQ(YQReaderClubBaseCell::numberLinesOfLabel(label, {304, 40}), 3) << "the height bounds";
  EXPECT_EQ(YQReaderClubBaseCell::textWidth(), 304);
}

// Three lines fit and leave the toggle empty; the fourth line brings it up. Collapsed, the label
// keeps a limit of 3 and cuts the tail; expanded, the limit is 0, meaning none, and the wrapping
// goes by character.
TEST(YQReaderClubTextCell, TheToggleShowsFromFourLinesAndFlipsItsTextAndWrapping) {
  struct Case {
    int lines;
    bool expanded;
    std::string toggle;
    int shownLines;
    platform::LineBreakMode mode;
  };
  const std::vector<Case> cases = {
      {3, false, "", 3, platform::LineBreakMode::TruncateTail},
      {4, false, "全文", 3, platform::LineBreakMode::TruncateTail},
      {4, true, "收起", 0, platform::LineBreakMode::CharWrap},
      {7, true, "收起", 0, platform::LineBreakMode::CharWrap},
  };
  for (const auto& c : cases) {
    RowWorld world;
    auto cell = world.show<YQReaderClubTextCell>(
        record({{"summary", lines(c.lines)}, {"showAllSummary", c.expanded}}));
    // The flag is set on the model itself and the row is filled and fitted again, so the checks do
    // not rest on fromJSON reading showAllSummary from the record.
    auto model = YQContentModel::fromJSON(record({{"summary", lines(c.lines)}}));
    model->showAllSummary = c.expanded;
    cell->updateWithModel(model);
    world.fit(*cell);
    EXPECT_EQ(cell->readAllLabel()->text(), c.toggle) << c.lines << " " << c.expanded;
    EXPECT_EQ(cell->descLabel()->numberOfLines(), c.shownLines);
    EXPECT_EQ(cell->descLabel()->lineBreakMode(), c.mode);
    const double lineHeight = cell->descLabel()->font().lineHeight();
    // The expected height follows the lines that are visible: 7 expanded lines give seven line
    // heights, 4 collapsed ones give min(4, 3) = 3. One point of tolerance absorbs rounding.
    EXPECT_NEAR(cell->descLabel()->frame().height(),
                std::ceil(lineHeight * (c.expanded ? c.lines : std::min(c.lines, 3))), 1);
  }
}

TEST(YQReaderClubTextCell, KeepsNineUnderTheDescriptionAndStartsItByTheTitle) {
  RowWorld world;
  auto cell = world.show<YQReaderClubTextCell>(record());
  EXPECT_EQ(top(cell->container()), 10);
  EXPECT_EQ(top(cell->titleLabel()), 58);
  EXPECT_EQ(top(cell->descLabel()), bottom(cell->titleLabel()) + 12);
  // In the text row the 9 points above the toggle stay even when it has no text. The picture row
  // drops them in that case, so the two layouts must not be merged without keeping this
  // difference.
  EXPECT_EQ(top(cell->readAllLabel()), bottom(cell->descLabel()) + 9) << "without toggle text";
  EXPECT_EQ(top(cell->countBarView()), bottom(cell->readAllLabel()) + 16);
  EXPECT_EQ(cell->countBarView()->frame().height(), 38.5);
  EXPECT_EQ(cell->descLabel()->frame().minX(), 63);
  EXPECT_EQ(cell->descLabel()->frame().maxX(), 375 - 10);
  // 375 - 71 is the same 304 that textWidth() gives, so lines are counted at the width the label
  // wraps at.
  EXPECT_EQ(cell->descLabel()->preferredMaxLayoutWidth(), 375 - 71);

  // A title of one space counts as no title, and the null removes the summary. The description
  // then starts 7.5 below the user bar's 58, and title, description and toggle add no height of
  // their own to the 139.
  auto bare = world.show<YQReaderClubTextCell>(record({{"title", " "}, {"summary", nullptr}}));
  EXPECT_EQ(top(bare->descLabel()), 58 + 7.5);
  EXPECT_EQ(bare->frame().height(), 139) << "10 + 58 + 7.5 + 9 + 16 + 38.5";
}

TEST(YQReaderClubTextCell, TheToggleTakesTapsOnlyForAPlainTextPost) {
  // The null case removes is_html altogether, and a post without that key is treated like an HTML
  // one: the toggle text appears but the label takes no taps. A missing value must not be read as
  // "0".
  for (const auto& [isHtml, takes] :
       std::vector<std::pair<json, bool>>{{"0", true}, {"1", false}, {nullptr, false}}) {
    RowWorld world;
    auto cell =
        world.show<YQReaderClubTextCell>(record({{"summary", lines(5)}, {"is_html", isHtml}}));
    EXPECT_EQ(cell->readAllLabel()->text(), "全文");
    EXPECT_EQ(cell->readAllLabel()->isUserInteractionEnabled(), takes) << isHtml.dump();
    int toggles = 0;
    cell->readAllAction = [&] { ++toggles; };
    // Whether the tap was delivered is left open, since a label with interaction switched off need
    // not receive it. The number of callbacks decides the case.
    const bool delivered = static_cast<bool>(world.driver.tap(cell->readAllLabel()));
    EXPECT_EQ(toggles, takes ? 1 : 0);
    (void)delivered;
  }
}

// Like, comment and toggle each have their own guard: tapped right after one another, all three
// still report once. The blocked taps after 1 second do not prolong the wait, since the taps at 2
// seconds count again. A guard restarted by blocked taps would fail the last check.
TEST(YQReaderClubBaseCell, GuardsLikeCommentAndToggleForTwoSeconds) {
  RowWorld world;
  auto cell = world.show<YQReaderClubTextCell>(record({{"summary", lines(5)}}));
  int likes = 0, comments = 0, toggles = 0;
  cell->likeAction = [&] { ++likes; };
  cell->commentAction = [&] { ++comments; };
  cell->readAllAction = [&] { ++toggles; };
  auto tapAll = [&] {
    world.driver.tap(cell->countBarView()->likesButton());
    world.driver.tap(cell->countBarView()->commentsButton());
    world.driver.tap(cell->readAllLabel());
  };
  tapAll();
  EXPECT_EQ(std::vector<int>({likes, comments, toggles}), std::vector<int>({1, 1, 1}));
  world.driver.advance(1);
  tapAll();
  EXPECT_EQ(std::vector<int>({likes, comments, toggles}), std::vector<int>({1, 1, 1}))
      << "within 2 s";
  world.driver.advance(1);
  tapAll();
  EXPECT_EQ(std::vector<int>({likes, comments, toggles}), std::vector<int>({2, 2, 2}));
}

// Avatar and name share one callback, so two rounds give 2 × 2 = 4 avatar calls against 2 follows,
// with no time advanced in between.
TEST(YQReaderClubBaseCell, FollowAndAvatarTapsHaveNoGuardAndReuseClearsEveryCallback) {
  RowWorld world;
  auto cell = world.show<YQReaderClubTextCell>(record());
  int follows = 0, avatars = 0;
  cell->followAction = [&] { ++follows; };
  cell->avatarAction = [&] { ++avatars; };
  for (int i = 0; i < 2; ++i) {
    world.driver.tap(cell->userBarView()->followButton());
    world.driver.tap(cell->userBarView()->avatarView());
    world.driver.tap(cell->userBarView()->nameLabel());
  }
  EXPECT_EQ(follows, 2);
  EXPECT_EQ(avatars, 4);
  // This callback is set just before the reuse so that there is a like handler to clear. It raises
  // the follow counter, so a handler left behind would show up there.
  cell->likeAction = [&] { ++follows; };
  cell->prepareForReuse();
  EXPECT_FALSE(cell->followAction || cell->avatarAction || cell->likeAction ||
               cell->commentAction || cell->readAllAction);
  EXPECT_EQ(cell->titleLabel()->text(), "");
  EXPECT_EQ(cell->descLabel()->text(), "");
  world.driver.tap(cell->userBarView()->followButton());
  EXPECT_EQ(follows, 2) << "a reused row reports nothing";
}

TEST(YQReaderClubUserBarView, FollowButtonDateLineAndCounts) {
  RowWorld world;
  struct Case {
    json changes;
    bool hidden;
    std::string image;
  };
  // The follow button is hidden on the signed-in user's own post. States 1 and 3 offer to
  // unfollow, while 2 and an absent state offer to follow. The empty image name in the first case
  // is not compared, because the button is hidden.
  const std::vector<Case> cases = {{{{"user_id", "1001"}}, true, ""},
                                   {{{"friend_status", 1}}, false, "public-unfollow-button"},
                                   {{{"friend_status", 3}}, false, "public-unfollow-button"},
                                   {{{"friend_status", 2}}, false, "public-follow-button"},
                                   {{{"friend_status", nullptr}}, false, "public-follow-button"}};
  for (const auto& c : cases) {
    auto cell = world.show<YQReaderClubTextCell>(record(c.changes));
    auto button = cell->userBarView()->followButton();
    EXPECT_EQ(button->isHidden(), c.hidden) << c.changes.dump();
    if (!c.hidden) {
      EXPECT_EQ(button->image(platform::ControlStateNormal)->name(), c.image);
    }
  }
  // Five spaces part the date from the age, which gets 宝宝 in front of it. An age of one space
  // counts as absent: the prefix goes, but the five spaces remain, so the text must be compared
  // untrimmed.
  auto aged = world.show<YQReaderClubTextCell>(record({{"age", "3岁"}}));
  EXPECT_EQ(aged->userBarView()->dateLabel()->text(), "昨天 20:00     宝宝3岁");
  auto ageless = world.show<YQReaderClubTextCell>(record({{"age", " "}}));
  EXPECT_EQ(ageless->userBarView()->dateLabel()->text(), "昨天 20:00     ");
  EXPECT_EQ(aged->userBarView()->avatarView()->frame(), (platform::Rect{10, 16, 42, 42}));
}

// Exactly 10000 is still written out; the plus sign starts at 10001. A count that is absent reads
// "0", as a real zero does, whether it comes as an empty optional or as a key removed from the
// record.
TEST(YQReaderClubCountBarView, CountsCapAtTenThousandAndALikeTurnsRed) {
  RowWorld world;
  EXPECT_EQ(YQReaderClubCountBarView::countText(10000), "10000");
  EXPECT_EQ(YQReaderClubCountBarView::countText(10001), "10000+");
  EXPECT_EQ(YQReaderClubCountBarView::countText(0), "0");
  EXPECT_EQ(YQReaderClubCountBarView::countText(std::nullopt), "0");
  auto liked = world.show<YQReaderClubTextCell>(
      record({{"praise", 10001}, {"comment_count", nullptr}, {"praise_status", 1}}));
  auto bar = liked->countBarView();
  EXPECT_EQ(bar->likesLabel()->text(), "10000+");
  EXPECT_EQ(bar->commentsLabel()->text(), "0");
  EXPECT_TRUE(bar->likesButton()->isSelected());
  EXPECT_EQ(bar->likesLabel()->textColor(), yq_themeColor());
  auto plain = world.show<YQReaderClubTextCell>(record({{"praise", 12}}));
  EXPECT_FALSE(plain->countBarView()->likesButton()->isSelected());
  EXPECT_EQ(plain->countBarView()->likesLabel()->textColor(), yq_contentColor());
  EXPECT_EQ(plain->countBarView()->likesLabel()->text(), "12");
}

TEST(YQReaderClubCountBarView, ACountNoWholeNumberHoldsShowsAsMissing) {
  RowWorld world;
  // Converting a double outside the integer's range is undefined in C++, so the value has to be
  // checked before the conversion. 9.3e18 lies just above the largest signed 64-bit integer, about
  // 9.22e18. Such values read "0" and not "10000+", even when they are huge, while an ordinary
  // negative such as -3 is written as it is.
  for (const double strange : {-1e20, 1e300, 9.3e18, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(YQReaderClubCountBarView::countText(strange), "0") << strange;
  }
  EXPECT_EQ(YQReaderClubCountBarView::countText(-3), "-3");
  // The same limits are checked once more through the model, where the numbers arrive as JSON
  // values and not as direct arguments.
  auto cell = world.show<YQReaderClubTextCell>(
      record({{"praise", -1e20}, {"comment_count", 1e300}, {"praise_status", 0}}));
  EXPECT_EQ(cell->countBarView()->likesLabel()->text(), "0");
  EXPECT_EQ(cell->countBarView()->commentsLabel()->text(), "0");
}

TEST(YQReaderClubPictureCell, ALonePictureTakesTheSizeItsAddressGives) {
  struct Case {
    std::string query;
    platform::Size size;
  };
  // The longer side becomes 200 and the other follows the proportion: 1000 by 500 gives 200 by
  // 100, and 600 by 900 gives 133.3 by 200. A picture of 60 by 900 would be just 13.3 wide and
  // takes the fallback of 250 by 140.4, as do sizes that are absent, infinite, not a number or too
  // large for a double.
  const std::vector<Case> cases = {{"?w=1000&h=500", {200, 100}},
                                   {"?w=600&h=900", {600.0 / 900 * 200, 200}},
                                   {"?w=500&h=500", {200, 200}},
                                   {"?w=60&h=900", {250, 140.4}},
                                   {"?w=inf&h=nan", {250, 140.4}},
                                   {"?w=1e999&h=500", {250, 140.4}},
                                   {"", {250, 140.4}}};
  for (const auto& c : cases) {
    RowWorld world;
    auto url = "http://127.0.0.1:1/p.png" + c.query;
    auto cell = world.show<YQReaderClubPictureCell>(
        record({{"content_type", "1"}, {"images", {{{"image_url", url}, {"thumb_image", url}}}}}));
    ASSERT_EQ(cell->imageViews().size(), 1u);
    EXPECT_EQ(cell->sizeForSingleImage(), c.size) << c.query;
    EXPECT_NEAR(cell->imageViews()[0]->frame().width(), c.size.width, 0.01);
    EXPECT_NEAR(cell->imageContainer()->frame().height(), c.size.height, 0.01);
    EXPECT_EQ(cell->imageViews()[0]->contentMode(), platform::ContentMode::ScaleAspectFill);
  }
}

// Addresses are numbered from 0, like the views and the reported index, while the names that tests
// tap start at 1.
json pictures(int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    const auto url = "http://127.0.0.1:1/p" + std::to_string(i) + ".png";
    list.push_back({{"image_url", url}, {"thumb_image", url}});
  }
  return list;
}

TEST(YQReaderClubPictureCell, ShowsUpToTenPicturesInRowsOfThree) {
  for (const double width : {375.0, 320.0}) {
    RowWorld world(width);
    // At 375 a side is (375 - 132) / 3 = 81, at 320 it is 62.67. gridSide() takes no argument, so
    // its width comes from the screen that the world has just set up.
    const double side = (width - 132) / 3;
    EXPECT_EQ(YQReaderClubPictureCell::gridSide(), side);
    // Pictures after the tenth are left out, so 11 fill the same four rows as 10. With sides of 81
    // and gaps of 5 that is 4 × 81 + 3 × 5 = 339 points. Four pictures stand as three and one, not
    // two and two, which is why index 3 starts at the left edge.
    for (const auto& [count, rows] : std::vector<std::pair<int, int>>{{4, 2}, {10, 4}, {11, 4}}) {
      auto cell = world.show<YQReaderClubPictureCell>(
          record({{"content_type", "1"}, {"images", pictures(count)}}));
      const auto& views = cell->imageViews();
      ASSERT_EQ(views.size(), static_cast<std::size_t>(std::min(count, 10)));
      EXPECT_NEAR(cell->imageContainer()->frame().height(), rows * side + (rows - 1) * 5, 0.01);
      EXPECT_NEAR(views[1]->frame().minX(), side + 5, 0.01);
      EXPECT_NEAR(views[3]->frame().minY(), side + 5, 0.01);
      EXPECT_EQ(views[3]->frame().minX(), 0);
      EXPECT_EQ(views[3]->tag(), 3);
      EXPECT_EQ(views[0]->image()->name(), "reader-club-image-placeholder");
    }
  }
}

TEST(YQReaderClubPictureCell, ATapReportsAllPictureViewsAndTheTappedIndex) {
  RowWorld world;
  auto cell =
      world.show<YQReaderClubPictureCell>(record({{"content_type", "1"}, {"images", pictures(6)}}));
  std::vector<std::shared_ptr<platform::ImageView>> reported;
  long index = -1;
  cell->didSelectPictureAt = [&](YQReaderClubPictureCell::ImageViews views, long at) {
    reported = std::move(views);
    index = at;
  };
  ASSERT_TRUE(world.driver.tap(cell->imageViews()[4]));
  EXPECT_EQ(index, 4);
  // Comparing shared pointers checks that the callback got the very views on screen, in their
  // order, and not copies. The index counts from 0.
  EXPECT_EQ(reported, cell->imageViews());
  cell->prepareForReuse();
  EXPECT_TRUE(cell->imageViews().empty());
  EXPECT_FALSE(cell->didSelectPictureAt);
}

TEST(YQReaderClubPictureCell, APictureOnDiskShowsAtOnceWithoutPlaceholder) {
  RowWorld world;
  const std::string full = "http://127.0.0.1:1/full.png";
  auto png = YQPixelImage::filled(4, 4, 200, 0, 0)->pngData();
  // The picture is stored under its full address alone, and before the row is shown; the thumbnail
  // has another address with nothing stored. A real picture in the row therefore means that the
  // full one was looked up.
  ASSERT_TRUE(platform::ImageLoader::shared().storeImageData(png, full));
  auto cell = world.show<YQReaderClubPictureCell>(
      record({{"content_type", "1"},
              {"images", {{{"image_url", full}, {"thumb_image", "http://127.0.0.1:1/t.png"}}}}}));
  ASSERT_TRUE(cell->imageViews()[0]->image());
  EXPECT_NE(cell->imageViews()[0]->image()->name(), "reader-club-image-placeholder");
  // A loaded picture has no image name to find it by; its own name stays.
  long index = -1;
  cell->didSelectPictureAt = [&](YQReaderClubPictureCell::ImageViews, long at) { index = at; };
  const auto tapped = world.driver.tapName("图片1");
  ASSERT_TRUE(tapped) << tapped.reason;
  EXPECT_EQ(index, 0);
}

TEST(YQReaderClubPictureCell, EachPictureIsNamedByItsPlace) {
  RowWorld world;
  auto cell =
      world.show<YQReaderClubPictureCell>(record({{"content_type", "1"}, {"images", pictures(3)}}));
  long index = -1;
  cell->didSelectPictureAt = [&](YQReaderClubPictureCell::ImageViews, long at) { index = at; };
  // Names count from 1 and the index from 0, so 图片3 reports 2. With three pictures there must be
  // no fourth name.
  ASSERT_TRUE(world.driver.tapName("图片3"));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(world.driver.findName("图片4"));
}

TEST(YQReaderClubPictureCell, GapsFollowTheTextsAndTheToggle) {
  RowWorld world;
  auto cell =
      world.show<YQReaderClubPictureCell>(record({{"content_type", "1"}, {"images", pictures(2)}}));
  // Here the gap above the toggle depends on its text: 0 without, 9 with. The pictures sit 14
  // under the toggle when the post has a title or summary and 12 when it has neither, and an empty
  // list leaves a container of no height.
  EXPECT_EQ(top(cell->readAllLabel()), bottom(cell->descLabel())) << "no toggle text, no gap";
  EXPECT_EQ(top(cell->imageContainer()), bottom(cell->readAllLabel()) + 14);
  EXPECT_EQ(top(cell->countBarView()), bottom(cell->imageContainer()) + 16);
  auto bare = world.show<YQReaderClubPictureCell>(record(
      {{"content_type", "1"}, {"title", nullptr}, {"summary", ""}, {"images", pictures(2)}}));
  EXPECT_EQ(top(bare->imageContainer()), bottom(bare->readAllLabel()) + 12);
  auto toggled = world.show<YQReaderClubPictureCell>(
      record({{"content_type", "1"}, {"summary", lines(4)}, {"images", json::array()}}));
  EXPECT_EQ(top(toggled->readAllLabel()), bottom(toggled->descLabel()) + 9);
  EXPECT_EQ(toggled->imageContainer()->frame().height(), 0) << "no pictures";
  EXPECT_EQ(toggled->descLabel()->lineBreakMode(), platform::LineBreakMode::TruncateTail);
}

TEST(YQReaderClubArticleCell, TheCoverTakesItsAddressSizeOrAThinStrip) {
  struct Case {
    json cover;
    platform::Size size;
  };
  // The longer side is 200, so 300 by 400 gives 150 by 200. A cover of 70 by 400 would be 35 wide
  // and falls back to 200 by 112.5, as an address without a usable size does. Without an address
  // the cover shrinks to a strip half a point high and no width, and the gaps of 10 and 16 around
  // it stay.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:1/c.png?w=640&h=360", {200, 112.5}},
      {"http://127.0.0.1:1/c.png?w=300&h=400", {150, 200}},
      {"http://127.0.0.1:1/c.png?w=500&h=500", {200, 200}},
      {"http://127.0.0.1:1/c.png", {200, 112.5}},
      {"http://127.0.0.1:1/c.png?w=70&h=400", {200, 112.5}},
      {"http://127.0.0.1:1/c.png?w=inf&h=nan", {200, 112.5}},
      {nullptr, {0, 0.5}},
  };
  for (const auto& c : cases) {
    RowWorld world;
    auto cell = world.show<YQReaderClubArticleCell>(
        record({{"content_type", "4"}, {"cover_middle", c.cover}}));
    EXPECT_EQ(cell->coverView()->frame().size, c.size) << c.cover.dump();
    EXPECT_EQ(top(cell->coverView()), bottom(cell->readAllLabel()) + 10);
    EXPECT_EQ(top(cell->countBarView()), bottom(cell->coverView()) + 16);
    if (!c.cover.is_null()) {
      EXPECT_EQ(cell->coverView()->image()->name(), "reader-club-big-image-placeholder");
    }
  }
}

TEST(YQReaderClubArticleCell, AnEmptySummaryKeepsOneBlankLineAndTheTitleGapIsEight) {
  RowWorld world;
  auto cell =
      world.show<YQReaderClubArticleCell>(record({{"content_type", "4"}, {"summary", " "}}));
  // A blank summary is replaced by two spaces, which give the label the height of a line; an empty
  // text would collapse it. The gap under the title is 8 here, against 12 in the text row.
  EXPECT_EQ(cell->descLabel()->text(), "  ");
  EXPECT_EQ(cell->readAllLabel()->text(), "");
  EXPECT_GT(cell->descLabel()->frame().height(), 0);
  EXPECT_EQ(top(cell->descLabel()), bottom(cell->titleLabel()) + 8);
  auto untitled =
      world.show<YQReaderClubArticleCell>(record({{"content_type", "4"}, {"title", ""}}));
  EXPECT_EQ(top(untitled->descLabel()), 58 + 7.5);
  untitled->prepareForReuse();
  EXPECT_FALSE(untitled->coverView()->image());
}

TEST(YQReaderClubAudioCell, TheBarGrowsWithTheDuration) {
  struct Case {
    double width;
    std::optional<std::string> duration;
    double inset;
  };
  // The result is the space left free beside the bar, so it shrinks as the duration grows. At 375
  // it is 205 up to one minute and 88 from five, falling evenly between: 1:30 gives 205 - 117 × 30
  // / 240 = 190.375. At 320 the range runs from 150 to 88. A duration without a colon, empty or
  // absent gives 180.
  const std::vector<Case> cases = {
      {375, "0:30", 205},    {375, "0:59", 205},   {375, "1:00", 205},       {375, "1:30", 190.375},
      {375, "2:00", 175.75}, {375, "3:00", 146.5}, {375, "5:00", 88},        {375, "60:00", 88},
      {375, "90", 180},      {375, "", 180},       {375, std::nullopt, 180}, {320, "0:30", 150},
      {320, "3:00", 119},    {320, "5:00", 88},    {320, "10:00", 88},
  };
  for (const auto& c : cases) {
    RowWorld world(c.width);
    EXPECT_NEAR(YQReaderClubAudioCell::getDistanceWithDuration(c.duration), c.inset, 1e-3)
        << c.width << " " << c.duration.value_or("nil");
  }
  RowWorld world;
  auto cell =
      world.show<YQReaderClubAudioCell>(record({{"content_type", "3"},
                                                {"radio_duration", "3:00"},
                                                {"radio_url", "http://127.0.0.1:1/a.mp3"}}));
  // The bar starts at 63 like the texts and ends at the inset, so three minutes leave 165.5
  // points.
  EXPECT_NEAR(cell->playView()->frame().width(), 375 - 63 - 146.5, 0.01);
  EXPECT_EQ(cell->playView()->frame().height(), 35);
  EXPECT_EQ(top(cell->titleLabel()), 58 + 7.5);
}

TEST(YQReaderClubAudioCell, WithoutTextsTheBarSitsTwelveUnderTheToggle) {
  RowWorld world;
  auto cell = world.show<YQReaderClubAudioCell>(
      record({{"content_type", "3"}, {"title", nullptr}, {"summary", nullptr}}));
  EXPECT_EQ(cell->titleLabel()->frame().height(), 0);
  // Without a title the label moves up to 58 with no height, and the 7.5 points come after it
  // instead of before it, so the description still starts at 65.5.
  EXPECT_EQ(top(cell->titleLabel()), 58);
  EXPECT_EQ(top(cell->descLabel()), 58 + 7.5);
  EXPECT_EQ(top(cell->playView()), bottom(cell->readAllLabel()) + 12);
  auto texts = world.show<YQReaderClubAudioCell>(record({{"content_type", "3"}}));
  EXPECT_EQ(top(texts->playView()), bottom(texts->readAllLabel()) + 14);
}

TEST(YQReaderClubVideoCell, TheCoverKeepsTheVideoProportionsAndPicksItsPlaceholder) {
  struct Case {
    double screen;
    json width;
    json height;
    platform::Size size;
    std::string placeholder;
  };
  // The longer side is 250 at a width of 375 and 200 at 320. The proportion also picks the
  // placeholder, and 1000 by 980 already counts as square. A zero, empty or non-numeric side gives
  // 250 by 140.5, which differs from the 140.625 worked out for 1920 by 1080, so the two paths can
  // be told apart.
  const std::vector<Case> cases = {
      {375, "1920", "1080", {250, 140.625}, "reader-club-big-image-placeholder"},
      {375, "1080", "1920", {140.625, 250}, "reader-club-cell-vertical-placeholder"},
      {375, "1000", "980", {250, 245}, "reader-club-cell-square-placeholder"},
      {375, "1000", "1000", {250, 250}, "reader-club-cell-square-placeholder"},
      {375, "0", "1080", {250, 140.5}, "reader-club-big-image-placeholder"},
      {375, "1920", "", {250, 140.5}, "reader-club-big-image-placeholder"},
      {375, "wide", "1080", {250, 140.5}, "reader-club-big-image-placeholder"},
      {320, nullptr, nullptr, {200, 112.5}, "reader-club-big-image-placeholder"},
      {320, "1920", "1080", {200, 112.5}, "reader-club-big-image-placeholder"},
  };
  for (const auto& c : cases) {
    RowWorld world(c.screen);
    // The merge patch also drops nulls inside this object, so the case with two nulls shows a
    // record whose video info is empty.
    json info = {{"video_width", c.width}, {"video_height", c.height}};
    auto cell =
        world.show<YQReaderClubVideoCell>(record({{"content_type", "2"},
                                                  {"mvs_video_info", info},
                                                  {"cover_middle", "http://127.0.0.1:1/v.png"}}));
    EXPECT_EQ(cell->coverView()->frame().size, c.size) << c.width.dump() << c.height.dump();
    EXPECT_EQ(cell->placeholderName(), c.placeholder);
    EXPECT_EQ(cell->coverView()->image()->name(), c.placeholder);
    EXPECT_EQ(cell->coverMaskView()->frame(), cell->coverView()->frame());
    EXPECT_EQ(top(cell->coverView()), bottom(cell->readAllLabel()) + 14);
  }
}

TEST(YQReaderClubVideoCell, OnlyThePlayIconPlaysAndReuseForgetsTheSize) {
  RowWorld world;
  auto cell = world.show<YQReaderClubVideoCell>(
      record({{"content_type", "2"},
              {"mvs_video_info", {{"video_width", "1080"}, {"video_height", "1920"}}}}));
  std::vector<platform::Rect> played;
  cell->playVideoAction = [&](platform::Rect frame) { played.push_back(frame); };
  ASSERT_TRUE(world.driver.tap(cell->mediaTypeView()));
  ASSERT_EQ(played.size(), 1u);
  const auto cover = cell->coverView();
  // The callback passes the cover's frame, not that of the tapped icon, converted to window
  // coordinates by giving no target view.
  EXPECT_EQ(played[0], cover->superview()->convertRectTo(cover->frame(), nullptr));
  cell->prepareForReuse();
  EXPECT_FALSE(cell->playVideoAction);
  // The same cell gets a record without video info. It must fall back to 250 by 140.5; a size kept
  // from the upright video would give 140.625 by 250.
  world.show<YQReaderClubVideoCell>(record({{"content_type", "2"}}), cell);
  EXPECT_EQ(cell->coverView()->frame().size, (platform::Size{250, 140.5}));
  world.driver.tap(cell->mediaTypeView());
  EXPECT_EQ(played.size(), 1u) << "no callback after reuse";
}

}  // namespace
