#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "coursetest/YQCourseTestDialogViewControllerDelegate.h"
#include "coursetest/YQCourseTestFollowReadViewControllerDelegate.h"
#include "coursetest/YQCourseTestSelectOfImageViewControllerDelegate.h"
#include "coursetest/YQCourseTestSelectOfImagesViewControllerDelegate.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"

class DUDurodiAudioPlayer;

namespace platform {
class ViewController;
}

namespace coursetest {

// Hears a practice screen as the runner would: each progress index, and each end with its
// score and the clock's time.
struct PracticeReports : YQCourseTestSelectOfImagesViewControllerDelegate,
                         YQCourseTestSelectOfImageViewControllerDelegate,
                         YQCourseTestFollowReadViewControllerDelegate,
                         YQCourseTestDialogViewControllerDelegate {
  std::vector<std::int64_t> progress;
  std::vector<std::pair<std::int64_t, double>> ends;  // score, time

  void selectOfImagesViewController(YQCourseTestSelectOfImagesViewController&,
                                    std::int64_t index) override;
  void selectOfImagesViewControllerDidEndTest(YQCourseTestSelectOfImagesViewController&,
                                              std::int64_t score) override;
  void selectOfImageViewController(YQCourseTestSelectOfImageViewController&,
                                   std::int64_t index) override;
  void selectOfImageViewControllerDidEndTest(YQCourseTestSelectOfImageViewController&,
                                             std::int64_t score) override;
  void followReadView(YQCourseTestFollowReadViewController&, std::int64_t index) override;
  void followReadViewDidEndTest(YQCourseTestFollowReadViewController&, std::int64_t score) override;
  void dialogViewController(YQCourseTestDialogViewController&, std::int64_t index) override;
  void dialogViewControllerDidEndTest(YQCourseTestDialogViewController&,
                                      std::int64_t score) override;

 private:
  void ended(std::int64_t score);
};

// A practice screen under test: its own home, a service on 127.0.0.1 that serves pictures
// (and sounds), the page views recorded, and the screen shown in the key window.
struct PracticeWorld {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  std::shared_ptr<PracticeReports> reports = std::make_shared<PracticeReports>();

  PracticeWorld();
  ~PracticeWorld();

  // A PNG picture of this size served at `path`; its address.
  std::string picture(const std::string& path, int width, int height);
  // An MP3 of this length served at `path`; its address.
  std::string sound(const std::string& path, double seconds);
  // An MP4 video of this length served at `path`; its address.
  std::string video(const std::string& path, double seconds);
  // Runs until the player's sound is ready (or failed) and wholly loaded, so that the clock
  // alone decides how far it plays.
  void untilSoundReady(const std::shared_ptr<DUDurodiAudioPlayer>& player);
  // Shows the screen in a window as the runner's content (375 × 500) and lets it appear.
  void show(const std::shared_ptr<platform::ViewController>& screen);
  // Runs until the service calls out (pictures, sounds) are answered.
  void settleService();
  // Fails the test for each control on screen that a person cannot see (ControlContrast).
  static void expectEveryControlSeen();

  std::shared_ptr<platform::ViewController> root;
};

}  // namespace coursetest
