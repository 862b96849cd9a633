/*
 * Drives the course map screen through CourseMapFixture and checks what surrounds the map: the
 * navigation bar, the status bar, the page-view events, and the web page reached from an
 * attachment. Pages swaps the web page maker for one that builds a local WebPage, so a test can
 * read the address and title from the top of the navigation stack. The attachment tests store a
 * child and set the map answer before launch and reload.
 */
#include <gtest/gtest.h>

#include "CourseMapFixture.h"
#include "coursemapviews/YQClassroomCourseMapAttachView.h"
#include "coursemapviews/YQClassroomCourseMapCell.h"
#include "foundation/YQScreenMakers.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "records/YQCourseAttachmentModel.h"

namespace {
using nlohmann::json;

// The web page as the shell makes it, reduced to what it was given.
struct WebPage : platform::ViewController {
  // Kept so that a test can compare the address; the title goes to the base controller.
  std::optional<std::string> url;
  WebPage(std::optional<std::string> address, std::optional<std::string> title)
      : url(std::move(address)) {
    setTitle(std::move(title));
  }
};

// The maker outlives any one fixture, so the destructor sets it back to null and no later test
// gets a WebPage from here by accident.
struct Pages : CourseMapFixture {
  Pages() {
    YQScreenMakers::webPage() = [](const std::optional<std::string>& url,
                                   const std::optional<std::string>& title) {
      return std::make_shared<WebPage>(url, title);
    };
  }
  ~Pages() { YQScreenMakers::webPage() = nullptr; }
  // Null when the top controller is not a WebPage, which also lets a test assert that no page has
  // opened yet.
  std::shared_ptr<WebPage> webPage() {
    return std::dynamic_pointer_cast<WebPage>(nav->topViewController());
  }
};

TEST(CourseMapPages, PageViewsAndBarsFollowTheScreensAppearance) {
  auto statistics = std::make_shared<platform::RecordingStatisticsClient>();
  // Installed before Pages exists and removed after the inner block has destroyed it, so the
  // recorder covers the screen's whole life.
  platform::StatisticsClient::install(statistics);
  {
    Pages f;
    f.launch();
    EXPECT_TRUE(f.nav->isNavigationBarHidden());
    EXPECT_EQ(platform::Application::shared().statusBarStyle(),
              platform::StatusBarStyle::LightContent);
    f.map->viewWillDisappear(false);
    EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::StatusBarStyle::Default);
    EXPECT_EQ(statistics->events(),
              (std::vector<std::string>{"begin course.courseMap", "end course.courseMap"}));
  }
  platform::StatisticsClient::install(nullptr);
}

TEST(CourseMapPages, AnAttachmentOpensItsWebPage) {
  Pages f;
  auto course = mapCourse("1", 3, 0);
  course["attachments"] = {{{"attachment_name", "Read along"},
                            {"attachment_url", "https://www.example/read"},
                            {"attachment_cover", "https://img.example/c.png?w=600&h=300"}}};
  Pages::storeBabies(1, 0);
  f.answerMap("1", courseMapAnswer({course}, "1", "2"));
  f.launch();
  f.reload();
  auto cell = f.cellAt(0);
  ASSERT_TRUE(cell && cell->didSelectedAttach);
  EXPECT_TRUE(cell->attachView()->isHidden()) << "the map never shows the badge itself";
  // The badge is hidden, so the callback is called directly in place of a tap.
  cell->didSelectedAttach();
  f.driver.advance(1);
  ASSERT_TRUE(f.webPage());
  EXPECT_EQ(f.webPage()->url, "https://www.example/read");
  EXPECT_EQ(f.webPage()->title(), "Read along");
  EXPECT_TRUE(f.webPage()->hidesBottomBarWhenPushed());
}

TEST(CourseMapPages, TheAttachmentCardLeadsToTheSamePageOnceGone) {
  Pages f;
  Pages::storeBabies(1, 0);
  f.answerMap("1", courseMapAnswer({mapCourse("1", 3, 0)}, "1", "2"));
  f.launch();
  f.reload();
  auto attach = std::make_shared<YQCourseAttachmentModel>();
  attach->name = "Read along";
  attach->url = "https://www.example/read";
  attach->cover = "https://img.example/c.png?w=600&h=300";
  f.map->showAttachView(attach);
  f.driver.layout();
  auto card = f.driver.findClass<YQClassroomCourseMapAttachView>();
  ASSERT_TRUE(card);
  // The cover address gives w=600 and h=300, a ratio of 2 to 1, which 120 by 60 keeps.
  EXPECT_EQ(card->imageView()->frame().size, (platform::Size{120, 60}));
  ASSERT_TRUE(f.driver.tap(card->button()));
  // Drops the test's own reference, so that it does not keep the card alive while it closes.
  card.reset();
  // The tap alone must not open the page: it is still absent here and is expected only after both
  // advances.
  EXPECT_FALSE(f.webPage());
  f.driver.advance(0.3);
  f.driver.advance(1);
  ASSERT_TRUE(f.webPage());
  EXPECT_EQ(f.webPage()->url, "https://www.example/read");
  EXPECT_TRUE(f.popupWindows().empty());
}

}  // namespace
