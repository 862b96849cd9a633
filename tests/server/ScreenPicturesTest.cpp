// Whole screens of the sample data drawn as the program draws them, against reference
// pictures with a small tolerance per pixel and fewer differing pixels than an icon or a word
// has (a playing video's frame masked). The references are the README's pictures
// (docs/screenshots/NAME.png), so a README picture that no longer shows what the program draws
// fails here. A screen that differs writes the difference as a picture beside the test binary
// (screen-diff-NAME.png: the reference dimmed, differing pixels in red, masked ones grey).
// SYW_UPDATE_SCREENS=1 writes the references anew (scripts/screenshots).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleServiceWorld.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/draw/PngEncoder.h"
#include "platform/draw/Renderer.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/driver/Screenshot.h"
#include "platform/media/PictureDecoder.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/net/CurlEngine.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/PlayerView.h"
#include "platform/ui/WebPageFetcher.h"
#include "shell/YQAppLauncher.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// A channel may differ this much (antialiasing of another cairo build), and this many pixels
// may differ more: fewer than the smallest icon or word of these screens (112 pixels), so a
// changed icon or word fails. A playing video's frame is not compared (it moves with time):
// the pixels under each shown player view are masked, by the frames the view tree gives.
constexpr int kChannelTolerance = 8;
constexpr std::size_t kPixelsAllowed = 24;

class ScreenPicturesTest : public SampleServiceWorld {
 protected:
  // Web pages are fetched and shown as the program shows them.
  ScreenPicturesTest() { platform::WebPageFetcher::install(); }
  ~ScreenPicturesTest() override { platform::WebPageFetcher::uninstall(); }

  void run(YQAppLauncher& launcher, const std::vector<std::string>& commands) {
    for (const auto& command : commands) {
      std::string error;
      EXPECT_TRUE(launcher.execute(command, error)) << command << ": " << error;
    }
  }

  // The shown video is ready, has bytes to play and is asked to play.
  static bool videoPlays() {
    std::shared_ptr<platform::Player> player;
    platform::ScreenDriver::Query everything;
    everything.includeHidden = true;
    for (const auto& view : platform::ScreenDriver::attached().findAll(everything)) {
      if (auto shown = std::dynamic_pointer_cast<platform::PlayerView>(view))
        player = shown->player();
    }
    auto item = player ? player->currentItem() : nullptr;
    return item && player->rate() > 0 &&
           player->status.get() == platform::Player::Status::ReadyToPlay &&
           item->status.get() == platform::PlayerItem::Status::ReadyToPlay &&
           !item->playbackBufferEmpty.get();
  }

  // Every call and picture asked for has arrived (a busy machine answers late), and what they
  // started has settled. Quiet is read after a settle: the layout it runs asks for the pictures
  // of the rows it makes.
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

  // Time on the test's clock passes (a video plays on), and what it started settles.
  void pass(YQAppLauncher& launcher, double seconds) {
    platform::MainQueue::shared().advance(seconds);
    launcher.settle();
  }

  // The frames of the shown player views, in pixels of a picture at `scale`.
  static std::vector<platform::Rect> videoFrames(double scale) {
    std::vector<platform::Rect> frames;
    for (const auto& view : platform::ScreenDriver::attached().findAll({})) {
      if (!std::dynamic_pointer_cast<platform::PlayerView>(view)) continue;
      const auto frame = view->convertRectTo(view->bounds(), nullptr);
      frames.push_back({std::floor(frame.minX() * scale), std::floor(frame.minY() * scale),
                        std::ceil(frame.width() * scale) + 1,
                        std::ceil(frame.height() * scale) + 1});
    }
    return frames;
  }

  void expectScreen(const std::string& name) {
    platform::Renderer renderer;
    const auto drawn = renderer.drawScreen(platform::Display::main().scale());
    const fs::path reference = fs::path(SYW_SOURCE_DIR) / "docs/screenshots" / (name + ".png");
    if (std::getenv("SYW_UPDATE_SCREENS")) {
      std::string error;
      ASSERT_TRUE(platform::Screenshot::writeBytes(reference,
                                                   *platform::PngEncoder::encode(drawn, 9), error))
          << error;
      return;
    }
    auto expected = platform::PictureDecoder::decode(reference);
    ASSERT_TRUE(expected) << reference << " cannot be read (SYW_UPDATE_SCREENS=1 writes it)";
    ASSERT_EQ(expected->width, drawn.width);
    ASSERT_EQ(expected->height, drawn.height);
    const auto videos = videoFrames(drawn.width / double(platform::Display::main().size().width));
    const auto masked = [&](int x, int y) {
      for (const auto& rect : videos) {
        if (x >= rect.minX() && x < rect.maxX() && y >= rect.minY() && y < rect.maxY()) return true;
      }
      return false;
    };
    platform::RgbaPicture difference = drawn;
    std::size_t differing = 0;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        const std::size_t at = (std::size_t(y) * drawn.width + x) * 4;
        if (masked(x, y)) {
          for (int c = 0; c < 3; ++c) difference.pixels[at + c] = 96;
          difference.pixels[at + 3] = 255;
          continue;
        }
        // The reference is read as BGRA; the drawing is RGBA.
        const uint8_t want[4] = {expected->pixels[at + 2], expected->pixels[at + 1],
                                 expected->pixels[at], expected->pixels[at + 3]};
        bool same = true;
        for (int c = 0; c < 4; ++c)
          same &= std::abs(drawn.pixels[at + c] - want[c]) <= kChannelTolerance;
        uint8_t* out = &difference.pixels[at];
        if (same) {
          for (int c = 0; c < 3; ++c) out[c] = uint8_t(want[c] / 4 + 160);
        } else {
          ++differing;
          out[0] = 255, out[1] = 0, out[2] = 0;
        }
        out[3] = 255;
      }
    }
    if (differing > kPixelsAllowed) {
      const fs::path written = fs::current_path() / ("screen-diff-" + name + ".png");
      std::string error;
      platform::Screenshot::writeBytes(written, *platform::PngEncoder::encode(difference, 6),
                                       error);
      const fs::path drawnFile = fs::current_path() / ("screen-drawn-" + name + ".png");
      platform::Screenshot::writeBytes(drawnFile, *platform::PngEncoder::encode(drawn, 6), error);
      ADD_FAILURE() << name << ": " << differing << " pixels differ from " << reference
                    << "; the difference is in " << written << ", the drawing in " << drawnFile;
    }
  }
};

TEST_F(ScreenPicturesTest, TheLaunchGuideAndTheSignInScreens) {
  YQAppLauncher launcher;
  launcher.launch();
  launcher.settle();
  expectScreen("launch-guide");
  run(launcher,
      {"swipe left", "swipe left", "swipe left", "tap other-launch-guide-button", "tap 登录",
       "tap 星果用户名/手机号/邮箱", "type sample", "tap 密码", "type syw-sample"});
  expectScreen("sign-in");
}

// Signed in as `sample`: the course map, a course page, the reading circle, one of its
// contents and the user centre, in the order a person reaches them.
TEST_F(ScreenPicturesTest, TheScreensOfTheSampleAccount) {
  ASSERT_TRUE(signIn().contains("token"));
  platform::UserDefaults::standard().setString("com.syw.appVersion", "1.0.0");
  YQAppLauncher launcher;
  launcher.launch();
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [] {
        auto babies = YQGlobalConfig::getbabies();
        return babies && babies->size() == 2;
      },
      20));
  launcher.settle();
  std::vector<std::string> guide;
  for (int i = 1; i <= 5; ++i)
    guide.push_back("tap classroom-course-map-guide" + std::to_string(i));
  run(launcher, guide);
  launcher.settle();
  run(launcher, {"tap classroom-course-map-guide6", "tap classroom-course-map-guide7"});
  arrived(launcher);
  expectScreen("course-map");

  run(launcher, {"tap course-101"});
  pass(launcher, 1);
  run(launcher, {"tap classroom-course-section-guide1", "tap classroom-course-section-guide2",
                 "tap classroom-course-section-guide3", "tap classroom-course-section-guide4"});
  // The section's video starts half a second after the guide; two seconds into it, once it
  // plays (its first bytes have come).
  pass(launcher, 0.5);
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(videoPlays, 20));
  pass(launcher, 2);
  expectScreen("course-page");

  run(launcher, {"back", "tap 发现", "tap 阅读圈"});
  arrived(launcher);
  expectScreen("reading-circle");

  run(launcher, {"tap 绘本导读第 6 期"});
  arrived(launcher);
  expectScreen("content-detail");

  run(launcher, {"back", "back", "tap 我的"});
  arrived(launcher);
  expectScreen("user-centre");
}

}  // namespace
}  // namespace servertest
