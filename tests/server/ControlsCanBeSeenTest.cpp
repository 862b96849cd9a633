// Every control a walk reaches can be seen: at each step the screen is drawn with each control
// a finger reaches and without it, and a control whose pixels cannot be told from what lies
// under them fails (ControlContrast). A white title on a white picture (the sign-in landing's
// "注册") and a white × on a light bar (a practice's close button) were found by a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "SampleServiceWorld.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/draw/Renderer.h"
#include "platform/driver/ControlContrast.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/net/CurlEngine.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ViewController.h"
#include "records/YQUserModel.h"
#include "shell/YQAppLauncher.h"

namespace servertest {
namespace {

// Controls whose colours are given, not chosen here, though they stand out less than 3 : 1, each
// on its screen (the screen shown when it is looked at): the audio player's slider (white and
// 40 % white tracks over the player's picture), the next-step dialog's cancel button over either
// player (white on RGB 121, 175, 66), the recorders' cancel items (white on the audio
// recorder's #83C4E6 and on the video recorder's pink), the text composer's switches (the
// platform's) and its 发表 (RGB 255, 112, 112 on its bar), the channel theory's book list button
// (RGB 255, 234, 0 on RGB 113, 164, 61), the course report's share button (white on #EABD00) and
// the age list's white title over its light red.
struct GivenColours {
  const char* screen;
  const char* control;  // a part of the finding that names the control
};
constexpr GivenColours kColoursGiven[] = {
    {"YQMusicPlayerViewController", "Slider #audio-slider"},
    {"YQMusicPlayerViewController", "\"不，再学一次\""},
    {"YQVideoPlayerViewController", "\"不，再学一次\""},
    {"YQRecordAudioViewController", "\"取消\" titleColor=#FFFFFF"},
    {"YQRecordVideoViewController", "\"取消\" titleColor=#FFFFFF"},
    {"YQWriteRecordViewController", "Switch #关联宝宝开关"},
    {"YQWriteRecordViewController", "Switch #阅读圈可见开关"},
    {"YQWriteRecordViewController", "\"发表\" titleColor=#FF7070"},
    {"YQClassroomCourseTheroyViewController", "\"启蒙书单\" titleColor=#FFEA00"},
    {"YQClassroomCourseReportViewController", "\"分享我的学习成果\" titleColor=#FFFFFF"},
    {"YQSelectBabyAgeViewController", "#channel-dropdown"}};
constexpr auto npos = std::string::npos;
// Walk steps of the test's own: a screen opened as a patch script opens it, and the signed-in
// account's mobile number forgotten.
constexpr const char* kOpenScreen = "open-screen ";
constexpr const char* kWithoutAMobile = "without a mobile";

// From the course map into course 101's first section, its guide tapped through.
std::vector<std::string> intoTheFirstSection() {
  std::vector<std::string> commands{"tap course-101", "wait 1"};
  for (int i = 1; i <= 4; ++i)
    commands.push_back("tap classroom-course-section-guide" + std::to_string(i));
  return commands;
}

class ControlsCanBeSeenTest : public SampleServiceWorld {
 protected:
  // Runs each command ("wait N": N seconds of the test's clock, and every call and picture
  // asked for arrived), then looks at every control the screen shows.
  void walk(YQAppLauncher& launcher, const std::vector<std::string>& commands) {
    for (const auto& command : commands) {
      if (command.starts_with("wait ")) {
        platform::MainQueue::shared().advance(std::stod(command.substr(5)));
        arrived(launcher);
      } else if (command.starts_with(kOpenScreen)) {
        // A screen only a patch script opens, as the script asks for it.
        const std::string rest = command.substr(std::string(kOpenScreen).size());
        const auto space = rest.find(' ');
        const auto value =
            space == npos ? nlohmann::json() : nlohmann::json::parse(rest.substr(space));
        ASSERT_TRUE(platform::PatchScriptEngine::shared().openScreen(rest.substr(0, space), value))
            << command;
        launcher.settle();
      } else if (command == kWithoutAMobile) {
        // An account whose mobile number is not bound (the settings offer to bind one).
        auto user = YQGlobalConfig::user();
        ASSERT_TRUE(user);
        user->mobile_phone.reset();
        YQGlobalConfig::saveUser(user);
      } else {
        std::string error;
        ASSERT_TRUE(launcher.execute(command, error)) << command << ": " << error;
        launcher.settle();
      }
      const auto shown = platform::ScreenDriver::attached().visibleScreen();
      const std::string screen = shown ? shown->className() : "no screen";
      for (const auto& unseen : platform::ControlContrast::unseenControls()) {
        const bool given = std::any_of(
            std::begin(kColoursGiven), std::end(kColoursGiven),
            [&](const auto& c) { return screen == c.screen && unseen.find(c.control) != npos; });
        if (!given) ADD_FAILURE() << "after `" << command << "` on " << screen << ": " << unseen;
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

  // Signed in, the course map's first-time guide tapped through.
  void signedInPastTheGuide(YQAppLauncher& launcher) {
    signedIn(launcher);
    std::vector<std::string> guide;
    for (int i = 1; i <= 7; ++i)
      guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
    walk(launcher, guide);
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
  signedInPastTheGuide(launcher);
  walk(launcher,
       {"wait 1", "tap 书架", "wait 1", "tap 发现", "wait 1", "tap 我的", "wait 1", "tap 发现",
        "tap 阅读圈", "wait 2", "tap nora", "wait 2", "back", "tap 绘本导读第 6 期", "wait 2",
        "back", "wait 1", "tap navigation-write", "wait 1"});
}

// The sign-in landing's two buttons, their titles made unreadable: 注册's in the colour of the
// page behind it (its white border still stands out), 登录's near its own red fill (the fill
// still stands out from the page). Each is named, and only it.
TEST_F(ControlsCanBeSeenTest, ATitleThatCannotBeReadIsNamedWhateverItsBorderOrFill) {
  YQAppLauncher launcher;
  launcher.launch();
  launcher.settle();
  walk(launcher,
       {"wait 1", "swipe left", "swipe left", "swipe left", "tap other-launch-guide-button"});
  platform::ScreenDriver driver = platform::ScreenDriver::attached();
  auto signUp = std::dynamic_pointer_cast<platform::Button>(driver.findText("注册"));
  auto signIn = std::dynamic_pointer_cast<platform::Button>(driver.findText("登录"));
  ASSERT_TRUE(signUp && signIn) << driver.dump();
  const auto unseenNaming = [](const std::string& title) {
    std::vector<std::string> named;
    for (const auto& unseen : platform::ControlContrast::unseenControls()) {
      if (unseen.find(title) != npos) named.push_back(unseen);
    }
    return named;
  };

  // The page behind a control at its centre, drawn without the control.
  const auto pageUnder = [](platform::View& control) {
    const double scale = platform::Display::main().scale();
    const platform::Rect frame = control.convertRectTo(control.bounds(), nullptr);
    control.setAlpha(0);
    const auto page = platform::Renderer().drawScreen(scale);
    control.setAlpha(1);
    const auto at = (static_cast<std::size_t>(frame.midY() * scale) * page.width +
                     static_cast<std::size_t>(frame.midX() * scale)) *
                    4;
    return platform::Color::rgb(page.pixels[at], page.pixels[at + 1], page.pixels[at + 2]);
  };

  const auto title = signUp->currentTitleColor();
  signUp->setTitleColor(pageUnder(*signUp));
  EXPECT_EQ(unseenNaming("\"注册\"").size(), 1u);
  signUp->setTitleColor(title);
  EXPECT_TRUE(unseenNaming("\"注册\"").empty());

  // A fill that stands out from the page (black on a light page, white on a dark one), its
  // title a shade off it.
  const platform::Color page = pageUnder(*signIn);
  const bool light = page.red + page.green + page.blue > 1.5;
  signIn->setBackgroundColor(light ? platform::Color::black() : platform::Color::white());
  signIn->setTitleColor(platform::Color::white(light ? 0.04 : 0.96));
  const auto named = unseenNaming("\"登录\"");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_NE(named.front().find("ink"), npos) << named.front();
  signIn->setTitleColor(platform::Color::white(light ? 1 : 0));
  EXPECT_TRUE(unseenNaming("\"登录\"").empty());
}

TEST_F(ControlsCanBeSeenTest, TheForgottenPasswordAndItsCode) {
  YQAppLauncher launcher;
  launcher.launch();
  launcher.settle();
  walk(launcher,
       {"wait 1", "swipe left", "swipe left", "swipe left", "tap other-launch-guide-button",
        "tap 登录", "tap 忘记密码？", "wait 1", "tap 中国", "wait 1", "back", "wait 1",
        "tap 手机号", "type 13800000000", "tap 获取验证码", "wait 2"});
}

// A course page and its practice, whose × was white on a light bar, and the page again.
TEST_F(ControlsCanBeSeenTest, ACoursePageAndItsPractice) {
  YQAppLauncher launcher;
  signedInPastTheGuide(launcher);
  walk(launcher, intoTheFirstSection());
  // The practice opened before the section's video starts, left through its ×: back on the
  // course page the player is paused at its start, its play button over the still frame.
  walk(launcher, {"tap classroom-course-section-source-test", "wait 2",
                  "tap navigation-bar-close-2", "wait 1", "alert 退出", "wait 1"});
  const std::string page = launcher.dump();
  EXPECT_NE(page.find("paused time=0 "), std::string::npos) << page;
  EXPECT_NE(page.find("image=pl-video-player-play"), std::string::npos) << page;
}

// Walks from the tabs, past the course map's guide, each in a program of its own.
struct ScreenWalk {
  const char* name;
  std::vector<std::string> commands;
};

void PrintTo(const ScreenWalk& walk, std::ostream* out) { *out << walk.name; }

class ControlsCanBeSeenOnTheWay : public ControlsCanBeSeenTest,
                                  public ::testing::WithParamInterface<ScreenWalk> {};

TEST_P(ControlsCanBeSeenOnTheWay, EveryControlIsSeen) {
  YQAppLauncher launcher;
  signedInPastTheGuide(launcher);
  walk(launcher, GetParam().commands);
}

// The compose menu, from the reading circle.
const std::vector<std::string> kToTheComposeMenu{
    "wait 1", "tap 发现", "tap 阅读圈", "wait 2", "tap navigation-write", "wait 1"};

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ControlsCanBeSeenOnTheWay,
    ::testing::Values(
        // The audio player (its loop, list, lyrics and download buttons were #666666 on its
        // brown, 1.6 to 1) and the video player of a course section.
        ScreenWalk{
            "TheAudioAndVideoPlayersOfACourse",
            joined(intoTheFirstSection(), {"tap classroom-course-section-source-audio", "wait 2",
                                           "tap navigation-bar-close", "wait 1",
                                           "tap classroom-course-section-source-video", "wait 2"})},
        // The text composer, with its switches, and the books it relates a record to.
        ScreenWalk{"TheTextComposerAndItsBooks",
                   joined(kToTheComposeMenu, {"tap 文字按钮", "wait 1", "tap 相关书籍", "wait 2"})},
        // The recording screen of an audio record (its record button was red on its light
        // blue, 2 : 1).
        ScreenWalk{"TheAudioRecordingScreen",
                   joined(kToTheComposeMenu, {"tap 音频按钮", "wait 1"})},
        // The photo branch: its sheet, then the album's photo picker.
        ScreenWalk{"ThePhotoPicker", joined(kToTheComposeMenu, {"tap 照片按钮", "wait 1",
                                                                "alert 从相册选择", "wait 1"})},
        // The user centre and the screens it pushes.
        ScreenWalk{
            "TheUserCentreAndItsScreens",
            {"wait 1", "tap 我的", "wait 1", "tap 收藏", "wait 1", "back", "tap 离线", "wait 1",
             "back", "tap 设置", "wait 1", "back", "tap 个人资料", "wait 1", "back", "wait 1"}},
        // 关注 and 粉丝 (their follow buttons were #999999 on white, 2.85 : 1), and the diary.
        ScreenWalk{"FollowsFansAndTheDiary",
                   {"wait 1", "tap 我的", "wait 1", "tap 关注", "wait 1", "tap 粉丝", "wait 1",
                    "back", "wait 1", "tap 日记", "wait 1"}},
        // A child's profile, then the form of a new child.
        ScreenWalk{
            "AChildsProfileAndForm",
            {"wait 1", "tap 我的", "wait 1", "tap 宝宝头像2001", "alert 查看信息", "wait 1", "back",
             "wait 1", "tap user-setting-add-baby", "wait 1", "tap 名字", "type Leo", "wait 1"}},
        // What the settings push: feedback, password, the about page.
        ScreenWalk{
            "TheSettingsScreens",
            {"wait 1", "tap 我的", "wait 1", "tap 设置", "wait 1", "tap 意见反馈", "wait 1", "back",
             "wait 1", "tap 修改密码", "wait 1", "back", "wait 1", "tap 关于我们", "wait 2"}},
        // What the profile pushes: the places, then the signature's editor.
        ScreenWalk{
            "TheProfilesScreens",
            {"wait 1", "tap 我的", "wait 1", "tap 个人资料", "wait 1", "tap 所在地", "wait 1",
             "tap 浙江", "wait 1", "back", "wait 1", "back", "wait 1", "tap 个性签名", "wait 1"}},
        // The messages, the columnists' articles and their writers.
        ScreenWalk{"TheMessagesAndTheColumnists",
                   {"wait 1", "tap 发现", "wait 1", "tap 消息", "wait 1", "back", "wait 1",
                    "tap 专栏", "wait 1", "tap 作家", "wait 1"}},
        // The bookshelf's search (under the bar until the shelf is pulled down), a book's detail
        // with its courses and readers' shares, and a group of books.
        ScreenWalk{"TheBookshelfsScreens",
                   joined({"wait 1", "tap 书架", "wait 1", "swipe down", "wait 1"},
                          {"tap 在书架内搜索",
                           "type Brown",
                           "return",
                           "wait 1",
                           "tap Brown Bear, Brown Bear",
                           "wait 1",
                           "tap 学课程",
                           "wait 1",
                           "back",
                           "wait 1",
                           "tap 读者分享",
                           "wait 1",
                           "back",
                           "wait 1",
                           "back",
                           "wait 1",
                           "tap 取消",
                           "wait 1",
                           "tap Bear 绘本合集",
                           "wait 1"})},
        // The course map's theory page.
        ScreenWalk{"TheChannelsTheory", {"wait 1", "tap course-theory", "wait 2"}},
        // The code scanner of the bookshelf, and what it found of a book's code.
        ScreenWalk{"TheScannerAndABooksResult",
                   {"camera " SYW_SOURCE_DIR "/resources/sample/camera/isbn-9787535342690.png",
                    "wait 1", "tap 书架", "wait 1", "tap navigation-qrcode", "wait 3"}},
        // A video recorded for a record, then its cover changed.
        ScreenWalk{
            "TheVideoRecorderAndItsCover",
            joined(kToTheComposeMenu,
                   {"camera " SYW_SOURCE_DIR "/resources/sample/camera/clip-with-sound.mp4",
                    "tap 视频按钮", "wait 1", "alert 拍摄", "wait 2", "tap record", "wait 3",
                    "tap record", "wait 3", "tap accept", "wait 5", "tap 更换封面", "wait 3"})},
        // Binding a mobile number, from the settings of an account without one.
        ScreenWalk{"BindingAMobile",
                   {"wait 1", "without a mobile", "tap 我的", "wait 1", "tap 设置", "wait 1",
                    "tap 手机号", "wait 1"}},
        // The books of a channel's code.
        ScreenWalk{"AChannelsBooks",
                   {"wait 1", "open-url syw://yw/qrcode/books?channel_id=1", "wait 2"}},
        // What only a patch script opens: the classroom home, the channel classroom and an
        // offered course's pages.
        ScreenWalk{"TheClassroomHomeAndItsChildPicker",
                   {"wait 1", "open-screen YQClassroomMainViewController", "wait 2",
                    "tap classroom-baby-avatar", "wait 1"}},
        ScreenWalk{"TheChannelClassroomAndItsAges",
                   {"wait 1", "open-screen YQClassroomViewController", "wait 2",
                    "tap channel-dropdown", "wait 1"}},
        ScreenWalk{"AnOfferedCourse",
                   {"wait 1",
                    "open-screen YQClassroomOfferCoursePageController {\"course_id\": \"101\", "
                    "\"course_name\": \"第一课 Brown Bear, Brown Bear\", \"content_count\": 4, "
                    "\"completed_content_count\": 0}",
                    "wait 2", "swipe left", "wait 2"}},
        // The course page left: the course's report.
        ScreenWalk{"TheCourseReport", joined(intoTheFirstSection(),
                                             {
                                                 "tap navigation-bar-back-2",
                                                 "wait 2",
                                             })}),
    [](const ::testing::TestParamInfo<ScreenWalk>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace servertest
