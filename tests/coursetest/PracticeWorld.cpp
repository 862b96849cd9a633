/*
 * Sets up the surroundings in which practice screens are tested: permissions, disk space,
 * statistics, a service that answers with generated media, and a window to show a screen in. A
 * test first calls picture, sound or video to register a route and get its address, then gives the
 * addresses to a screen and passes that to show. The waiting helpers let service answers arrive
 * before the driver settles the interface. What the screens report through their delegates is
 * collected in shared lists of progress and endings.
 */
#include "PracticeWorld.h"

#include <gtest/gtest.h>

#include <vector>

#include "coursetest/YQCourseTestDialogViewController.h"
#include "coursetest/YQCourseTestFollowReadViewController.h"
#include "coursetest/YQCourseTestSelectOfImageViewController.h"
#include "coursetest/YQCourseTestSelectOfImagesViewController.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/driver/ControlContrast.h"
#include "platform/services/StatisticsClient.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiAudioPlayer.h"

// The encoder writes the test pictures; its own code is not held to our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace coursetest {

namespace {
// The route pattern that matches exactly this path.
std::string exactly(const std::string& path) {
  // Puts a backslash before each character that has a meaning in a pattern, so "/a.png" becomes
  // "/a\.png". Unescaped, the point would also match paths such as "/aXpng".
  std::string out;
  for (char c : path) {
    if (std::string(".?+*()[]{}|^$\\").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Callback for the PNG writer, whose context must point to a std::string. It appends, so the
// result is right however many pieces the writer hands over.
void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}
}  // namespace

// Stores the time on the main queue next to the score, so a test can check when a practice ended
// as well as how.
void PracticeReports::ended(std::int64_t score) {
  ends.emplace_back(score, platform::MainQueue::shared().now());
}
void PracticeReports::selectOfImagesViewController(YQCourseTestSelectOfImagesViewController&,
                                                   std::int64_t index) {
  // All four kinds of screen add to this one list in order of arrival. The screen itself is not
  // recorded, so a test with several screens cannot tell their entries apart.
  progress.push_back(index);
}
void PracticeReports::selectOfImagesViewControllerDidEndTest(
    YQCourseTestSelectOfImagesViewController&, std::int64_t score) {
  ended(score);
}
void PracticeReports::selectOfImageViewController(YQCourseTestSelectOfImageViewController&,
                                                  std::int64_t index) {
  progress.push_back(index);
}
void PracticeReports::selectOfImageViewControllerDidEndTest(
    YQCourseTestSelectOfImageViewController&, std::int64_t score) {
  ended(score);
}
void PracticeReports::followReadView(YQCourseTestFollowReadViewController&, std::int64_t index) {
  progress.push_back(index);
}
void PracticeReports::followReadViewDidEndTest(YQCourseTestFollowReadViewController&,
                                               std::int64_t score) {
  ended(score);
}
void PracticeReports::dialogViewController(YQCourseTestDialogViewController&, std::int64_t index) {
  progress.push_back(index);
}
void PracticeReports::dialogViewControllerDidEndTest(YQCourseTestDialogViewController&,
                                                     std::int64_t score) {
  ended(score);
}

PracticeWorld::PracticeWorld() {
  // The child has allowed the microphone (the stand-in engine records only then).
  platform::Permissions::shared().setMicrophone(platform::AuthorizationStatus::Authorized);
  // This replaces the client for the whole process, so the destructor has to take it out again.
  platform::StatisticsClient::install(statistics);
  DUDurodiAudioPlayer::resetBufferingPause();
  // 2048 shifted by 20 bits is 2 GiB. The ULL suffix is needed because 2^31 does not fit a 32-bit
  // int.
  platform::Device::current().setFreeDiskSpace(2048ULL << 20);
}

PracticeWorld::~PracticeWorld() {
  // Runs while the members still exist, so answers under way can finish before the service and the
  // home folder are destroyed.
  platform::testing::ServiceAnswers::wait();
  platform::StatisticsClient::install(nullptr);
}

std::string PracticeWorld::picture(const std::string& path, int width, int height) {
  // Three bytes per pixel, all 120, give a plain grey picture; 10 by 10 pixels take 300 bytes. The
  // cast comes first so that the whole product is computed as size_t.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 120);
  std::string png;
  // The last argument is the length of a row in bytes, and the rows follow each other without
  // padding.
  stbi_write_png_to_func(appendBytes, &png, width, height, 3, pixels.data(), width * 3);
  service.on("GET", exactly(path), platform::testing::FakeAnswer::text(png, 200, "image/png"));
  return service.url(path);
}

std::string PracticeWorld::sound(const std::string& path, double seconds) {
  // The request count and the length in milliseconds keep the names of different sounds apart: 1.5
  // seconds at a count of 0 gives "sound-0-1500.mp3".
  const auto file = home.path() / ("sound-" + std::to_string(service.requestCount()) + "-" +
                                   std::to_string(static_cast<int>(seconds * 1000)) + ".mp3");
  platform::testing::MediaFixtures::writeMp3(file, seconds);
  service.serveFile(exactly(path), platform::testing::MediaFixtures::read(file));
  return service.url(path);
}

std::string PracticeWorld::video(const std::string& path, double seconds) {
  const auto file = home.path() / ("video-" + std::to_string(service.requestCount()) + ".mp4");
  platform::testing::MediaFixtures::writeMp4(file, seconds, 160, 120, true);
  service.serveFile(exactly(path), platform::testing::MediaFixtures::read(file));
  return service.url(path);
}

// Returns once both the item and the player have left the Unknown state. Any other status ends the
// wait, so this alone does not prove that the sound can be played. A failed assertion leaves just
// this function, and the calling test goes on.
void PracticeWorld::untilSoundReady(const std::shared_ptr<DUDurodiAudioPlayer>& player) {
  ASSERT_TRUE(player);
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] {
    // The item is fetched anew on each pass, since it may still be missing or be replaced while
    // the queue runs.
    const auto& item = player->avPlayerItem();
    return item && item->status.get() != platform::PlayerItem::Status::Unknown &&
           player->avPlayer() &&
           player->avPlayer()->status.get() != platform::Player::Status::Unknown;
  }));
  platform::testing::ServiceAnswers::wait();
  driver.settle();
}

// The empty root is made visible first, so the screen joins a window that is already on display.
// The screen becomes a child before its view is added, and didMoveToParent closes the step. The
// frame starts 64 points down and ends at 564 of 667.
void PracticeWorld::show(const std::shared_ptr<platform::ViewController>& screen) {
  root = std::make_shared<platform::ViewController>();
  auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  driver.settle();
  root->addChild(screen);
  screen->view()->setFrame({0, 64, 375, 500});
  root->view()->addSubview(screen->view());
  screen->didMoveToParent(root);
  driver.settle();
}

void PracticeWorld::expectEveryControlSeen() {
  // ADD_FAILURE does not stop the loop, so one run names all the unseen controls.
  for (const auto& unseen : platform::ControlContrast::unseenControls()) ADD_FAILURE() << unseen;
}

void PracticeWorld::settleService() {
  // The wait comes first so that settling also covers what the answers have set off.
  platform::testing::ServiceAnswers::wait();
  driver.settle();
}

}  // namespace coursetest
