// Screenshots and the walk report: pictures of the screen written as files, each step of a
// walk on one page, and writing that fails told once while the walk goes on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/driver/DriverCommands.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/driver/Screenshot.h"
#include "platform/driver/WalkReport.h"
#include "platform/media/PictureDecoder.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

class WalkReportTest : public ::testing::Test {
 protected:
  WalkReportTest() {
    screen->view()->setBackgroundColor(Color::white());
    auto title = std::make_shared<Label>("读故事");
    title->setFrame({20, 100, 200, 30});
    screen->view()->addSubview(title);
  }

  static std::string read(const std::filesystem::path& file) {
    return testing::MediaFixtures::read(file);
  }

  testing::TestHome home;
  ScreenDriver driver;  // made first: it starts from a clean screen
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  testing::ShownScreen shown{screen};
};

TEST_F(WalkReportTest, AScreenshotIsThePngOfTheWholeScreenAtItsScale) {
  std::string error;

  const auto file = home.path() / "shot.png";
  ASSERT_TRUE(DriverCommands::run(driver, "screenshot", file.string(), error).value_or(false))
      << error;
  auto picture = PictureDecoder::decode(file);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 375 * 2);
  EXPECT_EQ(picture->height, 667 * 2);
  EXPECT_EQ(picture->rgbAt(10, 300), 0xFFFFFFu);
  // The navigation bar's background reaches up behind the status bar, over the white screen.
  EXPECT_EQ(picture->rgbAt(10, 10), 0xF8F8F8u);
}

TEST_F(WalkReportTest, AScreenshotThatCannotBeWrittenIsAnErrorAndChangesNothing) {
  std::string error;
  const auto file = home.path() / "no-such-folder" / "shot.png";
  EXPECT_EQ(DriverCommands::run(driver, "screenshot", file.string(), error), false);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
  EXPECT_EQ(DriverCommands::run(driver, "screenshot", "", error), false);
  EXPECT_NE(error.find("screenshot FILE.png"), std::string::npos) << error;
  // A name of another kind would hold PNG bytes it does not name: refused, nothing written.
  const auto jpeg = home.path() / "shot.jpg";
  EXPECT_EQ(DriverCommands::run(driver, "screenshot", jpeg.string(), error), false);
  EXPECT_NE(error.find("name the file .png"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(jpeg));
  EXPECT_EQ(DriverCommands::run(driver, "screenshot", (home.path() / "SHOT.PNG").string(), error),
            true)
      << error;
}

// The page gets each step added to its end: the same file all along, never written again whole
// (a walk of a thousand steps wrote gigabytes when it was).
TEST_F(WalkReportTest, ThePageGrowsByEachStepAlone) {
  const auto folder = home.path() / "shots";
  WalkReport report(folder);
  ASSERT_FALSE(report.record("start", driver.dump()));
  struct stat first {};
  ASSERT_EQ(::stat((folder / "index.html").c_str(), &first), 0);
  const std::string before = read(folder / "index.html");
  ASSERT_FALSE(report.record("tap 登录", driver.dump()));
  struct stat second {};
  ASSERT_EQ(::stat((folder / "index.html").c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino) << "the same file, added to";
  const std::string after = read(folder / "index.html");
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_NE(after.find("tap 登录", before.size()), std::string::npos);
}

TEST_F(WalkReportTest, EveryStepGetsAPictureADumpAndItsPlaceOnThePage) {
  const auto folder = home.path() / "shots";
  WalkReport report(folder);
  EXPECT_FALSE(report.record("start", driver.dump()));
  screen->view()->setBackgroundColor(Color::rgb(233, 77, 77));
  EXPECT_FALSE(report.record("tap <登录> & go", driver.dump()));
  EXPECT_EQ(report.steps(), 2);
  for (const char* name : {"000.png", "000.txt", "001.png", "001.txt", "index.html"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
  }
  EXPECT_EQ(read(folder / "001.txt"), driver.dump());
  auto second = PictureDecoder::decode(folder / "001.png");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->rgbAt(10, 400), 0xE94D4Du);
  const std::string page = read(folder / "index.html");
  const auto first = page.find("src=\"000.png\""), next = page.find("src=\"001.png\"");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(next, std::string::npos);
  EXPECT_LT(first, next);
  EXPECT_NE(page.find("tap &lt;登录&gt; &amp; go"), std::string::npos) << "commands escaped";
  EXPECT_NE(page.find("<details><summary>001.txt"), std::string::npos);
  EXPECT_NE(page.find("&quot;读故事&quot;"), std::string::npos) << "the dump, escaped, folded";
}

TEST_F(WalkReportTest, AFolderThatFillsUpStopsTheReportWithOneMessage) {
  const auto folder = home.path() / "shots";
  WalkReport report(folder);
  ASSERT_FALSE(report.record("start", driver.dump()));
  // The disk "fills up": no file of this process may grow past a few bytes.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto message = report.record("tap 登录", driver.dump());
  auto after = report.record("back", driver.dump());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("--screenshots stops"), std::string::npos) << *message;
  EXPECT_FALSE(after) << "told once";
  EXPECT_TRUE(report.stopped());
  EXPECT_EQ(report.steps(), 1);
  // What was written stays whole: the first step and its page, no half files.
  EXPECT_TRUE(PictureDecoder::decode(folder / "000.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "001.png"));
  EXPECT_NE(read(folder / "index.html").find("000.png"), std::string::npos);
}

TEST_F(WalkReportTest, AFolderThatCannotBeMadeStopsTheReport) {
  const auto blocker = home.path() / "file";
  testing::MediaFixtures::writePng(blocker, 1, 1, {0, 0, 0});
  WalkReport report(blocker / "shots");
  auto message = report.record("start", driver.dump());
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("the walk goes on"), std::string::npos) << *message;
}

}  // namespace
}  // namespace platform
