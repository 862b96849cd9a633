// A book's detail: the header's layout, the service tiles, what each tile asks and opens, the
// share panel, the compose menu and a failed load.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

#include "BookPagesFixture.h"
#include "bookshelf/YQBookshelfArticlesViewController.h"
#include "bookshelf/YQBookshelfCoursesViewController.h"
#include "bookshelf/YQBookshelfDetailBookCell.h"
#include "bookshelf/YQBookshelfDetailServiceCell.h"
#include "bookshelf/YQBookshelfDetailViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Window.h"
#include "player/YQPlayerModel.h"
#include "playerscreens/YQMusicPlayerViewController.h"
#include "playerscreens/YQVideoPlayerViewController.h"
#include "publish/YQWriteRecordNavView.h"
#include "share/YQShareAppView.h"

using nlohmann::json;
using platform::IndexPath;
using platform::testing::FakeAnswer;

namespace {
// The tile requests append to this path, for example "/videos" or "/courses".
const std::string kBook = "/syw/v2/bookshelf/books/978";
const std::string kShortName = "Brown Bear";
// Long enough to take the name past the 60 point limit at both tested widths, while the short name
// stays under it.
const std::string kLongName =
    "Brown Bear Brown Bear What Do You See I See A Red Bird Looking At Me And Many More Friends";

// Starts with the four services switched on, so a test only names the flags it turns off. The
// share link already has a query, which matters for how the share panel extends it.
json detailJson(const json& changes = json::object()) {
  json book = {{"isbn_id", "978"},
               {"bookname", kShortName},
               {"book_brief", "A bear looks around and sees many animals."},
               {"bookshelf_img", ""},
               {"author_name", "Bill"},
               {"drawer_name", "Eric"},
               {"shop_url", "http://127.0.0.1:1/shop"},
               {"share_url", "http://127.0.0.1:1/books/978?from=share"},
               {"is_audio", 1},
               {"is_course", 1},
               {"is_video", 1},
               {"is_content", 1}};
  // update() overwrites keys of the same name and keeps the rest, so {"is_audio", 0} leaves the
  // other three flags at 1.
  book.update(changes);
  return book;
}

// Audio tests pass type "3" and video tests pass "2". The name is built from the id, so "Item 2"
// identifies the second entry.
json resourceOfBook(const std::string& id, const std::string& type) {
  return {{"resource_id", id},   {"resource_type", type}, {"resource_name", "Item " + id},
          {"audio_url", ""},     {"is_visible", 1},       {"duration", "00:06"},
          {"resource_cover", ""}};
}

json courseOfBook(const std::string& id) {
  return {{"course_id", id}, {"course_name", "Course " + id}, {"introduce", "About " + id}};
}

// Stands for the record the shelf hands over before the detail has loaded. It sets no service
// flags, so a test that wants tiles without a detail answer has to set them itself.
std::shared_ptr<YQBookOfBookshelfModel> bookRecord(
    const std::optional<std::string>& isbnId = "978") {
  auto book = std::make_shared<YQBookOfBookshelfModel>();
  book->isbn_id = isbnId;
  book->bookname = kShortName;
  return book;
}

// The constructor scripts a successful detail answer. Tests that need the detail to fail, or not
// to be asked for, start from BookPagesFixture instead.
struct DetailFixture : BookPagesFixture {
  explicit DetailFixture(const json& book = detailJson(), double width = 375)
      : BookPagesFixture(width) {
    service.on("GET", kBook, FakeAnswer::json(book));
  }
  std::shared_ptr<YQBookshelfDetailViewController> open(
      std::shared_ptr<YQBookOfBookshelfModel> book = bookRecord()) {
    return show(std::make_shared<YQBookshelfDetailViewController>(std::move(book)));
  }
  // Compares whole paths, so a request for the book itself is not counted as one for its videos.
  int count(const std::string& path) const {
    int n = 0;
    // The comparison yields 0 or 1, so n grows by one for a matching path.
    for (const auto& p : paths()) n += p == path;
    return n;
  }
  // Settles after the tap, so the request, its answer and the opened screen are done on return. A
  // test that looks at the state in between must use driver.tap directly.
  void tap(const std::string& title) {
    auto touch = driver.tap(title);
    // In a helper this assertion leaves only the helper. The calling test goes on and usually
    // fails at its next check as well, so the reason printed here is the one to read first.
    ASSERT_TRUE(touch) << title << ": " << touch.reason;
    settle();
  }
};

// The header is the single item of section 0; the service tiles are in section 1. A cell of
// another class comes back as null.
std::shared_ptr<YQBookshelfDetailBookCell> headerCell(YQBookshelfDetailViewController& screen) {
  return std::dynamic_pointer_cast<YQBookshelfDetailBookCell>(
      screen.collectionView()->cellForItemAtIndexPath(IndexPath{0, 0}));
}

// Collects the tiles in display order, so callers can compare positions with the expected titles.
// An item of another class would be added as null.
std::vector<std::shared_ptr<YQBookshelfDetailServiceCell>> tileCells(
    YQBookshelfDetailViewController& screen) {
  std::vector<std::shared_ptr<YQBookshelfDetailServiceCell>> list;
  for (int item = 0; item < screen.collectionView()->numberOfItemsInSection(1); ++item) {
    list.push_back(std::dynamic_pointer_cast<YQBookshelfDetailServiceCell>(
        screen.collectionView()->cellForItemAtIndexPath(IndexPath{1, item})));
  }
  return list;
}
}  // namespace

// With the four flags on, the tile order is audio, courses, videos, reader shares, whatever the
// order of keys in the answer.
TEST(BookDetail, LoadsTheBookAndShowsItsHeaderAndFourTiles) {
  DetailFixture f;
  auto screen = f.open();
  EXPECT_EQ(f.paths(), std::vector<std::string>{kBook});
  EXPECT_EQ(screen->title(), "绘本详情");
  EXPECT_EQ(f.statistics->events().back(), "begin bookshelf.detial");
  auto cell = headerCell(*screen);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel()->text(), kShortName);
  // The service sends only "Bill"; the label adds the prefix.
  EXPECT_EQ(cell->authorLabel()->text(), "作者：Bill");
  EXPECT_EQ(cell->painterLabel()->text(), "绘者：Eric");
  EXPECT_EQ(cell->descLabel()->text(), "A bear looks around and sees many animals.");
  EXPECT_FALSE(cell->serviceLabel()->isHidden());
  std::vector<std::string> titles;
  for (const auto& tile : tileCells(*screen)) titles.push_back(tile->titleLabel()->text());
  EXPECT_EQ(titles, (std::vector<std::string>{"听音频", "学课程", "看视频", "读者分享"}));
}

// Turning a flag off removes its tile and closes the gap without changing the order of the others.
TEST(BookDetail, TilesFollowTheFlagOrderAndTakeTheWholeWidthBelowThreeServices) {
  struct Case {
    json flags;
    std::vector<std::string> titles;
  };
  // The cases have two, one, three and four tiles, which covers both sides of the limit where the
  // tile width changes.
  const std::vector<Case> cases = {
      {{{"is_audio", 0}, {"is_video", 0}}, {"学课程", "读者分享"}},
      {{{"is_course", 0}, {"is_content", 0}, {"is_video", 0}}, {"听音频"}},
      {{{"is_content", 0}}, {"听音频", "学课程", "看视频"}},
      {json::object(), {"听音频", "学课程", "看视频", "读者分享"}},
  };
  for (double width : {320.0, 375.0}) {
    for (const auto& c : cases) {
      DetailFixture f(detailJson(c.flags), width);
      auto screen = f.open();
      auto list = tileCells(*screen);
      ASSERT_EQ(list.size(), c.titles.size());
      // One or two tiles span the full width. From three on a tile is half the width less 10: 150
      // at 320 and 177.5 at 375.
      const double expected = c.titles.size() < 3 ? width : width / 2 - 10;
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->titleLabel()->text(), c.titles[i]);
        EXPECT_DOUBLE_EQ(list[i]->frame().width(), expected) << width << " " << c.titles[i];
        // The title stands 23 pt above the tile's bottom.
        EXPECT_NEAR(list[i]->titleLabel()->frame().maxY(), list[i]->frame().height() - 23, 0.01);
      }
    }
  }
}

// The heading and the line are only hidden, not taken out of the layout. The header's height with
// services serves as the measure for the header without them.
TEST(BookDetail, ABookWithoutServicesHidesTheHeadingButKeepsItsSpace) {
  for (double width : {320.0, 375.0}) {
    DetailFixture with(detailJson(), width);
    auto full = with.open();
    // Taken at the same width as the second screen, since wrapped text would make heights from
    // different widths incomparable.
    const double heightWithServices = headerCell(*full)->frame().height();

    DetailFixture f(
        detailJson({{"is_audio", 0}, {"is_course", 0}, {"is_video", 0}, {"is_content", 0}}), width);
    auto screen = f.open();
    auto cell = headerCell(*screen);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->serviceLabel()->isHidden());
    EXPECT_TRUE(cell->lineView()->isHidden());
    // No tile may remain, otherwise the hidden heading would leave tiles without a title.
    EXPECT_EQ(screen->collectionView()->numberOfItemsInSection(1), 0);
    EXPECT_DOUBLE_EQ(cell->frame().height(), heightWithServices);
    EXPECT_DOUBLE_EQ(cell->frame().width(), width);
  }
}

// A name above 60 points leaves no room beside the cover, so author and illustrator move to a row
// of their own below it, and the description starts under that row.
TEST(BookDetail, ALongNamePutsAuthorAndIllustratorUnderTheCover) {
  for (double width : {320.0, 375.0}) {
    for (const auto& name : {kShortName, kLongName}) {
      DetailFixture f(detailJson({{"bookname", name}}), width);
      auto screen = f.open();
      auto cell = headerCell(*screen);
      ASSERT_TRUE(cell);
      const auto frame = cell->bookView()->frame();
      const auto author = cell->authorLabel()->frame();
      const auto painter = cell->painterLabel()->frame();
      const bool tall = YQBookshelfDetailBookCell::nameHeight(*screen->book()) > 60;
      // Guards the test data: if a font change moved either name across the limit, this would fail
      // before the layout checks became misleading.
      EXPECT_EQ(tall, name == kLongName) << width;
      if (tall) {
        // With the cover frame at y 20 and 100 high, its bottom is at 120, so this row starts at
        // 138.
        EXPECT_NEAR(author.minY(), frame.maxY() + 18, 0.01);
        EXPECT_NEAR(author.minX(), 12, 0.01);
        EXPECT_NEAR(painter.minY(), frame.maxY() + 18, 0.01);
        // Both names share one row here, with the illustrator placed from the author's right edge,
        // so a longer author name pushes it to the right.
        EXPECT_NEAR(painter.minX(), author.maxX() + 10, 0.01);
        EXPECT_NEAR(cell->descLabel()->frame().minY(), author.maxY() + 10, 0.01);
      } else {
        // With a short name the two lines stack beside the cover from the bottom up: the
        // illustrator ends level with the frame and the author sits 6 points above.
        EXPECT_NEAR(painter.maxY(), frame.maxY(), 0.01);
        EXPECT_NEAR(author.maxY(), painter.minY() - 6, 0.01);
        EXPECT_NEAR(author.minX(), frame.maxX() + 13, 0.01);
        // The description hangs from the cover here, not from the author line as in the tall
        // layout.
        EXPECT_NEAR(cell->descLabel()->frame().minY(), frame.maxY() + 18, 0.01);
      }
      // The name starts at the same height in both layouts; only what follows it moves.
      EXPECT_NEAR(cell->nameLabel()->frame().minY(), 21, 0.01);
    }
  }
}

TEST(BookDetail, AnEmptyIntroductionPutsTheHeading48PointsBelowTheCover) {
  DetailFixture f(detailJson({{"book_brief", ""}}));
  auto screen = f.open();
  auto cell = headerCell(*screen);
  ASSERT_TRUE(cell);
  // With the frame's bottom at 120 the heading starts at 168. An empty description must not pull
  // it up to the cover.
  EXPECT_NEAR(cell->serviceLabel()->frame().minY(), cell->bookView()->frame().maxY() + 48, 0.01);
  // The line closes the header, so the tiles start right below it.
  EXPECT_NEAR(cell->lineView()->frame().maxY(), cell->frame().height(), 0.01);
}

// The w and h values in the image link give the proportions, and the smaller of the two scales
// wins so the cover never leaves the 91 by 100 frame.
TEST(BookDetail, TheCoverFitsItsDeclaredSizeIntoTheFrame) {
  struct Case {
    std::string query;
    platform::Size size;
  };
  // For 300 by 200 the width limits: 91 / 300 gives 91 by about 60.7. For 200 by 300 the height
  // limits: 100 / 300 gives about 66.7 by 100. Without both values the cover fills the frame.
  const std::vector<Case> cases = {
      {"?w=300&h=200", {91, 91.0 * 200 / 300}},
      {"?w=200&h=300", {100.0 * 200 / 300, 100}},
      {"", {91, 100}},
      {"?w=300", {91, 100}},
  };
  for (const auto& c : cases) {
    DetailFixture f(detailJson({{"bookshelf_img", "http://127.0.0.1:1/cover.png" + c.query}}));
    auto screen = f.open();
    auto cell = headerCell(*screen);
    ASSERT_TRUE(cell);
    const auto cover = cell->coverView()->frame();
    EXPECT_NEAR(cover.width(), c.size.width, 0.01) << c.query;
    EXPECT_NEAR(cover.height(), c.size.height, 0.01) << c.query;
    // The centre is given in the frame's own coordinates, 45.5 and 50, so a smaller cover has
    // equal margins on opposite sides.
    EXPECT_NEAR(cover.midX(), 91.0 / 2, 0.01) << c.query;
    EXPECT_NEAR(cover.midY(), 50, 0.01) << c.query;
    // The frame keeps its size for every cover, so the text laid out around it does not shift.
    EXPECT_EQ(cell->bookView()->frame(), (platform::Rect{10, 20, 91, 100}));
  }
}

// A single course skips the list and opens directly, two open the list, and none leaves the detail
// on top.
TEST(BookDetail, CoursesOpenTheCoursePageForOneAndTheListForMore) {
  const std::string path = kBook + "/courses";
  {
    DetailFixture f;
    f.service.on("GET", path, FakeAnswer::json({{"items", json::array({courseOfBook("7")})}}));
    f.open();
    f.tap("学课程");
    auto page = std::dynamic_pointer_cast<YQClassroomCoursePageViewController>(f.top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->courseId(), "7");
    EXPECT_EQ(page->form(), YQClassroomCoursePageViewController::FromBookshelf);
  }
  {
    DetailFixture f;
    // Two entries are the smallest answer that must go through the list.
    f.service.on(
        "GET", path,
        FakeAnswer::json({{"items", json::array({courseOfBook("7"), courseOfBook("8")})}}));
    f.open();
    f.tap("学课程");
    auto list = std::dynamic_pointer_cast<YQBookshelfCoursesViewController>(f.top());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->courses().size(), 2u);
    EXPECT_EQ(list->courses()[1]->course_id, "8");
  }
  {
    DetailFixture f;
    f.service.on("GET", path, FakeAnswer::json({{"items", json::array()}}));
    auto screen = f.open();
    f.tap("学课程");
    EXPECT_EQ(f.top(), screen);
    // Selection has to be back on after an empty answer, or the second tap below could not reach
    // the tile.
    EXPECT_TRUE(screen->collectionView()->allowsSelection());
    f.tap("学课程");
    EXPECT_EQ(f.top(), screen);
    // An empty answer is not remembered as a loaded list, so the second tap sends a second
    // request.
    EXPECT_EQ(f.count(path), 2);
  }
}

TEST(BookDetail, AFailedOrEmptyListOpensNothingAndTheNextTapAsksAgain) {
  struct Case {
    std::string title;
    std::string path;
    FakeAnswer answer;
  };
  // The cases mix failed and empty answers over the four tiles, because both have to end with the
  // page usable and nothing kept.
  const std::vector<Case> cases = {
      {"听音频", kBook + "/audios", FakeAnswer::empty(500)},
      {"看视频", kBook + "/videos", FakeAnswer::json({{"items", json::array()}})},
      {"读者分享", kBook + "/contents", FakeAnswer::json({{"items", json::array()}})},
      {"学课程", kBook + "/courses", FakeAnswer::empty(500)},
  };
  for (const auto& c : cases) {
    DetailFixture f;
    f.service.on("GET", c.path, c.answer);
    auto screen = f.open();
    f.tap(c.title);
    f.tap(c.title);
    EXPECT_EQ(f.top(), screen) << c.title;
    // Two taps and two requests show that neither outcome blocks the next try.
    EXPECT_EQ(f.count(c.path), 2) << c.title;
    EXPECT_TRUE(screen->collectionView()->allowsSelection()) << c.title;
  }
}

// The list switches selection off while a tile's request is under way and on again once the answer
// is handled.
TEST(BookDetail, ATileTappedTwiceQuicklySendsOneRequest) {
  DetailFixture f;
  const std::string path = kBook + "/videos";
  f.service.on("GET", path, FakeAnswer::json({{"items", json::array({resourceOfBook("1", "2")})}}));
  auto screen = f.open();
  // Uses driver.tap because the fixture's tap would settle first, and the second tap would then
  // come after the answer.
  ASSERT_TRUE(f.driver.tap("看视频"));
  EXPECT_FALSE(screen->collectionView()->allowsSelection());
  // The result is not checked, since a refused touch is acceptable here. What counts is the number
  // of requests afterwards.
  f.driver.tap("看视频");
  f.settle();
  EXPECT_EQ(f.count(path), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<YQVideoPlayerViewController>(f.top()));
  // Selection returns even though another screen now covers the page, so the tiles work after
  // going back.
  EXPECT_TRUE(screen->collectionView()->allowsSelection());
}

// The first tap loads the audios and keeps them on the screen. The second builds a new player from
// the kept list.
TEST(BookDetail, AudioOpensTheAudioScreenFromTheBookAndAgainWithoutARequest) {
  DetailFixture f;
  const std::string path = kBook + "/audios";
  f.service.on("GET", path,
               FakeAnswer::json(
                   {{"items", json::array({resourceOfBook("1", "3"), resourceOfBook("2", "3")})}}));
  auto screen = f.open();
  f.tap("听音频");
  auto first = std::dynamic_pointer_cast<YQMusicPlayerViewController>(f.top());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->sourceFrom(), 1);
  EXPECT_FALSE(first->isPresented());
  EXPECT_EQ(first->isbn_id(), "978");
  EXPECT_EQ(first->bookname(), kShortName);
  EXPECT_EQ(first->buyUrl(), "http://127.0.0.1:1/shop");
  ASSERT_EQ(first->playerItems().size(), 2u);
  EXPECT_EQ(first->playerItems()[1]->title, "Item 2");
  // The kept list is what the second tap relies on to avoid a request.
  EXPECT_EQ(screen->audios().size(), 2u);

  ASSERT_TRUE(f.driver.goBack());
  f.settle();
  // The player's own messages go first.
  f.driver.advance(2);
  f.tap("听音频");
  auto second = std::dynamic_pointer_cast<YQMusicPlayerViewController>(f.top());
  ASSERT_TRUE(second);
  // The player is a new object while its items are the ones from the first opening.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->playerItems(), first->playerItems());
  // Still one request after two openings, unlike the empty and failed answers, which ask again.
  EXPECT_EQ(f.count(path), 1);
}

// The video player gets the same source, id, name and shop link as the audio player, taken from
// the loaded book.
TEST(BookDetail, VideoOpensTheVideoScreenWithTheBooksSettings) {
  DetailFixture f;
  f.service.on("GET", kBook + "/videos",
               FakeAnswer::json({{"items", json::array({resourceOfBook("1", "2")})}}));
  f.open();
  f.tap("看视频");
  auto video = std::dynamic_pointer_cast<YQVideoPlayerViewController>(f.top());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->sourceFrom(), 1);
  EXPECT_FALSE(video->isPresented());
  EXPECT_EQ(video->isbn_id(), "978");
  EXPECT_EQ(video->bookname(), kShortName);
  EXPECT_EQ(video->buyUrl(), "http://127.0.0.1:1/shop");
  ASSERT_EQ(video->playerItems().size(), 1u);
}

// The list arrives together with the book's id and name, so the opened screen has its rows without
// loading them itself.
TEST(BookDetail, ReaderSharesOpenWithTheBook) {
  DetailFixture f;
  f.service.on(
      "GET", kBook + "/contents",
      FakeAnswer::json({{"items", json::array({articleJson("1", "1"), articleJson("2", "2")})}}));
  f.open();
  f.tap("读者分享");
  auto shares = std::dynamic_pointer_cast<YQBookshelfArticlesViewController>(f.top());
  ASSERT_TRUE(shares);
  EXPECT_EQ(shares->articles().size(), 2u);
  EXPECT_EQ(shares->isbnId(), "978");
  EXPECT_EQ(shares->bookname(), kShortName);
}

// The texts, the image and the link come from the loaded detail, not from the shelf's record,
// which has no introduction or link.
TEST(BookDetail, TheShareButtonFillsThePanelWithTheBookAndItsLink) {
  DetailFixture f(detailJson({{"bookshelf_img", "http://127.0.0.1:1/cover.png"}}));
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tapName("分享绘本"));
  f.driver.settle();
  auto panel = screen->shareView();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->shareTitle, kShortName);
  EXPECT_EQ(panel->shareText, "A bear looks around and sees many animals.");
  EXPECT_EQ(panel->shareImageUrl, "http://127.0.0.1:1/cover.png");
  // The share link already contains a "?", so appurl is joined with "&". Its value is
  // percent-encoded, because a bare "?" or "=" inside it would blur into the outer query.
  EXPECT_EQ(panel->shareUrl,
            "http://127.0.0.1:1/books/978?from=share&appurl="
            "syw%3A%2F%2Fyw%2Fbookshelf%2Fbook%3Fisbn_id%3D978");
  EXPECT_TRUE(panel->window());
  auto cancel = f.driver.tap("取消");
  ASSERT_TRUE(cancel) << cancel.reason;
  // Lets the panel finish closing, so the button underneath can be tapped again.
  f.driver.advance(1);
  ASSERT_TRUE(f.driver.tapName("分享绘本"));
  f.driver.settle();
  // The second tap shows the same panel object again instead of building another.
  EXPECT_EQ(screen->shareView(), panel);
  f.driver.tap("取消");
  f.driver.settle();
}

// Unlike the menu opened from a book's article list, this one carries the book's id and name.
TEST(BookDetail, TheWriteButtonPrimesTheComposeMenuWithTheBook) {
  DetailFixture f;
  auto screen = f.open();
  ASSERT_TRUE(f.driver.tapName("写阅读记录"));
  auto menu = screen->writeRecordView();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(composeMenuState(*menu).showing);
  menu->dismiss();
  f.driver.advance(1);
  ASSERT_TRUE(f.driver.tapName("写阅读记录"));
  // The menu is kept between openings, so the state checked next is that of a reused menu, not a
  // new one.
  EXPECT_EQ(screen->writeRecordView(), menu);
  const auto state = composeMenuState(*menu);
  EXPECT_EQ(state.isbn_id, "978");
  EXPECT_EQ(state.bookname, kShortName);
  EXPECT_FALSE(state.hasDelegate);
  EXPECT_TRUE(state.showing);
  menu->dismiss();
  f.driver.advance(1);
}

// Starts from the plain fixture because DetailFixture would script a successful detail for the
// same path.
TEST(BookDetail, AFailedLoadLeavesABlankPageAndButtonsThatDoNothing) {
  BookPagesFixture f;
  f.service.on("GET", kBook, FakeAnswer::empty(500));
  auto screen = f.show(std::make_shared<YQBookshelfDetailViewController>(bookRecord()));
  // The record passed in is dropped when the load fails, and that missing book is what keeps both
  // buttons idle.
  EXPECT_FALSE(screen->book());
  // There are no sections at all, so not even an empty header is drawn.
  EXPECT_EQ(screen->collectionView()->numberOfSections(), 0);
  ASSERT_TRUE(f.driver.tapName("分享绘本"));
  ASSERT_TRUE(f.driver.tapName("写阅读记录"));
  EXPECT_FALSE(screen->shareView());
  EXPECT_FALSE(screen->writeRecordView());
}

// The two answers wait at separate gates, which fixes the order: tap the tile, fail the detail,
// deliver the videos. Without the gates the order would depend on thread timing.
TEST(BookDetail, ATileAnswerAfterAFailedLoadOpensNothing) {
  BookPagesFixture f;
  std::promise<void> detailGate;
  std::promise<void> videoGate;
  // A shared future can be copied into the handler, which a plain future cannot.
  auto detailOpen = detailGate.get_future().share();
  auto videoOpen = videoGate.get_future().share();
  f.service.on("GET", kBook, [detailOpen](const platform::testing::RecordedRequest&) {
    (void)detailOpen.wait_for(std::chrono::seconds(10));
    return FakeAnswer::empty(500);
  });
  f.service.on("GET", kBook + "/videos", [videoOpen](const platform::testing::RecordedRequest&) {
    (void)videoOpen.wait_for(std::chrono::seconds(10));
    return FakeAnswer::json({{"items", json::array({resourceOfBook("1", "2")})}});
  });
  auto book = bookRecord();
  // The tile must come from the shelf's record, since the detail has not answered yet.
  book->is_video = true;
  auto screen = std::make_shared<YQBookshelfDetailViewController>(book);
  // The screen is put up by hand and only the driver settles, because the detail answer is still
  // held at its gate.
  f.shown = std::make_unique<platform::testing::ShownScreen>(screen);
  f.driver.settle();

  // The tile of the shelf's record is tapped while the detail is still loading; the detail
  // fails, then the list arrives.
  ASSERT_TRUE(f.driver.tap("看视频"));
  detailGate.set_value();
  // Runs the main queue until the failure has cleared the book. Opening the second gate earlier
  // would let the videos arrive while a book was still there.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return !screen->book(); }));
  videoGate.set_value();
  f.settle();
  EXPECT_EQ(f.top(), screen);
  const auto paths = f.paths();
  // Proves that the request really went out, so the unchanged top screen is the result of a late
  // answer and not of a missed tap.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), kBook + "/videos"), 1);
}

TEST(BookDetail, ABookWithoutAnIsbnIdAsksNothing) {
  BookPagesFixture f;
  auto book = bookRecord(std::nullopt);
  book->is_audio = true;
  book->is_course = true;
  auto screen = f.show(std::make_shared<YQBookshelfDetailViewController>(book));
  // No load ran, so nothing replaced or dropped the record, and the screen still holds the very
  // object it was given.
  EXPECT_EQ(screen->book(), book);
  // The taps' results are left unchecked; the test rests on the empty request log and the
  // unchanged top screen.
  f.driver.tap("听音频");
  f.driver.tap("学课程");
  f.settle();
  EXPECT_TRUE(f.paths().empty());
  EXPECT_EQ(f.top(), screen);
  // A tap that stops for want of an id must not leave selection switched off.
  EXPECT_TRUE(screen->collectionView()->allowsSelection());
}
