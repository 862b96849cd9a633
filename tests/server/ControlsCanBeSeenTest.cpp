// Every control a walk reaches can be seen: at each step the screen is drawn with each control
// a finger reaches and without it, and a control whose pixels cannot be told from what lies
// under them fails (ControlContrast). A white title on a white picture (the sign-in landing's
// "注册") and a white × on a light bar (a practice's close button) were found by a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "SampleServiceWorld.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/driver/ControlContrast.h"
#include "platform/net/CurlEngine.h"
#include "platform/ui/ImageLoader.h"
#include "shell/YQAppLauncher.h"

namespace servertest {
namespace {

// Controls whose colours are given, not chosen here, though they stand out less than 3 : 1: the
// audio player's slider (white and 40 % white tracks over the player's picture), the next-step
// dialog's cancel button (white on RGB 121, 175, 66), the audio recorder's cancel item (white
// on its #83C4E6) and the platform's switches.
constexpr const char* kColoursGiven[] = {"Slider #audio-slider", "\"不，再学一次\"",
                                         "\"取消\" titleColor=#FFFFFF", "Switch #"};
constexpr auto npos = std::string::npos;

class ControlsCanBeSeenTest : public SampleServiceWorld {
 protected:
  // Runs each command ("wait N": N seconds of the test's clock, and every call and picture
  // asked for arrived), then looks at every control the screen shows.
  void walk(YQAppLauncher& launcher, const std::vector<std::string>& commands) {
    for (const auto& command : commands) {
      if (command.starts_with("wait ")) {
        platform::MainQueue::shared().advance(std::stod(command.substr(5)));
        arrived(launcher);
      } else {
        std::string error;
        ASSERT_TRUE(launcher.execute(command, error)) << command << ": " << error;
        launcher.settle();
      }
      for (const auto& unseen : platform::ControlContrast::unseenControls()) {
        const bool given = std::any_of(std::begin(kColoursGiven), std::end(kColoursGiven),
                                       [&](const char* c) { return unseen.find(c) != npos; });
        if (!given) ADD_FAILURE() << "after `" << command << "`: " << unseen;
      }
    }
  }

  static void arrived(YQAppLauncher& launcher) {
    auto quiet = [] {
      return platform::CurlEngine::shared().transferCount() == 0 &&
             platform::ImageLoader::shared().runningCount() == 0;
    };
    for (int turn = 0; turn < 20; ++turn) {
      launcher.settle();
      if (quiet()) return;
      platform::MainQueue::shared().runUntil(quiet, 20);
    }
    ADD_FAILURE() << "the screen's calls and pictures never all arrived";
  }

  void signedIn(YQAppLauncher& launcher) {
    ASSERT_TRUE(signIn().contains("token"));
    platform::UserDefaults::standard().setString("com.syw.appVersion", "1.0.0");
    launcher.launch();
    ASSERT_TRUE(platform::MainQueue::shared().runUntil(
        [] {
          auto babies = YQGlobalConfig::getbabies();
          return babies && babies->size() == 2;
        },
        20));
    launcher.settle();
  }
};

TEST_F(ControlsCanBeSeenTest, TheLaunchGuideAndTheSignIn) {
  YQAppLauncher launcher;
  launcher.launch();
  launcher.settle();
  walk(launcher,
       {"wait 1", "swipe left", "swipe left", "swipe left", "tap other-launch-guide-button",
        "tap 登录", "tap 星果用户名/手机号/邮箱", "type sample", "back", "wait 1", "tap 注册"});
}

TEST_F(ControlsCanBeSeenTest, TheTabsTheReadingCircleAndTheComposeMenu) {
  YQAppLauncher launcher;
  signedIn(launcher);
  std::vector<std::string> guide;
  for (int i = 1; i <= 7; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  walk(launcher, guide);
  walk(launcher,
       {"wait 1", "tap 书架", "wait 1", "tap 发现", "wait 1", "tap 我的", "wait 1", "tap 发现",
        "tap 阅读圈", "wait 2", "tap nora", "wait 2", "back", "tap 绘本导读第 6 期", "wait 2",
        "back", "wait 1", "tap navigation-write", "wait 1"});
}

// A course page and its practice, whose × was white on a light bar, and the page again.
TEST_F(ControlsCanBeSeenTest, ACoursePageAndItsPractice) {
  YQAppLauncher launcher;
  signedIn(launcher);
  std::vector<std::string> guide;
  for (int i = 1; i <= 7; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  for (int i = 1; i <= 4; ++i) {
    guide.push_back(i == 1 ? "tap course-101" : "");
    guide.push_back("tap classroom-course-section-guide" + std::to_string(i));
  }
  std::erase(guide, std::string{});
  guide.insert(guide.begin() + 8, "wait 1");
  walk(launcher, guide);
  // The practice opened before the section's video starts, left through its ×: back on the
  // course page the player is paused at its start, its play button over the still frame.
  walk(launcher, {"tap classroom-course-section-source-test", "wait 2",
                  "tap navigation-bar-close-2", "wait 1", "alert 退出", "wait 1"});
  const std::string page = launcher.dump();
  EXPECT_NE(page.find("paused time=0 "), std::string::npos) << page;
  EXPECT_NE(page.find("image=pl-video-player-play"), std::string::npos) << page;
}

// The audio player (its loop, list, lyrics and download buttons were #666666 on its brown, 1.6 to
// 1) and the video player of a course section.
TEST_F(ControlsCanBeSeenTest, TheAudioAndVideoPlayersOfACourse) {
  YQAppLauncher launcher;
  signedIn(launcher);
  std::vector<std::string> guide;
  for (int i = 1; i <= 7; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  guide.push_back("tap course-101");
  guide.push_back("wait 1");
  for (int i = 1; i <= 4; ++i)
    guide.push_back("tap classroom-course-section-guide" + std::to_string(i));
  walk(launcher, guide);
  walk(launcher, {"tap classroom-course-section-source-audio", "wait 2", "tap navigation-bar-close",
                  "wait 1", "tap classroom-course-section-source-video", "wait 2"});
}

// The compose menu and its text composer, with its switches.
TEST_F(ControlsCanBeSeenTest, TheComposeMenuAndTheTextComposer) {
  YQAppLauncher launcher;
  signedIn(launcher);
  std::vector<std::string> guide;
  for (int i = 1; i <= 7; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  walk(launcher, guide);
  walk(launcher, {"wait 1", "tap 发现", "tap 阅读圈", "wait 2", "tap navigation-write", "wait 1",
                  "tap 文字按钮", "wait 1"});
}

// The recording screen of an audio record (its record button was red on its light blue, 2 : 1).
TEST_F(ControlsCanBeSeenTest, TheAudioRecordingScreen) {
  YQAppLauncher launcher;
  signedIn(launcher);
  std::vector<std::string> guide;
  for (int i = 1; i <= 7; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  walk(launcher, guide);
  walk(launcher, {"wait 1", "tap 发现", "tap 阅读圈", "wait 2", "tap navigation-write", "wait 1",
                  "tap 音频按钮", "wait 1"});
}

// The compose menu's photo branch: its sheet, then the album's photo picker.
TEST_F(ControlsCanBeSeenTest, ThePhotoPicker) {
  YQAppLauncher launcher;
  signedIn(launcher);
  std::vector<std::string> guide;
  for (int i = 1; i <= 7; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  walk(launcher, guide);
  walk(launcher, {"wait 1", "tap 发现", "tap 阅读圈", "wait 2", "tap navigation-write", "wait 1",
                  "tap 照片按钮", "wait 1", "alert 从相册选择", "wait 1"});
}

// The user centre and the screens it pushes.
TEST_F(ControlsCanBeSeenTest, TheUserCentreAndItsScreens) {
  YQAppLauncher launcher;
  signedIn(launcher);
  std::vector<std::string> guide;
  for (int i = 1; i <= 7; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  walk(launcher, guide);
  walk(launcher,
       {"wait 1", "tap 我的", "wait 1", "tap 收藏", "wait 1", "back", "tap 离线", "wait 1", "back",
        "tap 设置", "wait 1", "back", "tap 个人资料", "wait 1", "back", "wait 1"});
}

}  // namespace
}  // namespace servertest
