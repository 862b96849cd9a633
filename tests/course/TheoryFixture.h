#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "course/YQClassroomCourseTheroyViewController.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

// The theory screen of channel "9" pushed over a plain screen in a window, against a local
// service, on the manual clock.
struct TheoryFixture {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<YQClassroomCourseTheroyViewController> screen;
  std::vector<std::string> openedPages;

  explicit TheoryFixture(platform::Size size = {375, 667});
  ~TheoryFixture();

  void answerTheory(const nlohmann::json& theory, int status = 200);
  // Pages by cursor: each answer with its items, next cursor and sort flag.
  void answerCourses(const std::string& page, const nlohmann::json& answer, int status = 200);
  // Pushes a new theory screen for `channel` and waits for its answers.
  std::shared_ptr<YQClassroomCourseTheroyViewController> open(const std::string& channel = "9");
  // Leaves the screen with its back button.
  void leave();
  // Waits for the calls out, but not for the streams the service holds on purpose.
  void waitForAnswers();
  // The pages asked for, in order.
  std::vector<std::string> askedPages(const std::string& channel = "9") const;
  std::size_t theoryRequests(const std::string& channel = "9") const;
  // Two minutes of real media in the home folder for each definition key ("f10" …), as the
  // theory's "video_play_url" object.
  nlohmann::json localVideos(const std::vector<std::string>& definitions);
  std::string localVideo(const std::string& definition) const;

 private:
  using Pages = std::map<std::string, std::pair<nlohmann::json, int>>;
  std::shared_ptr<Pages> pages_;
};

nlohmann::json theoryAnswer(const std::string& introduce = "Read with your child every day.");
nlohmann::json theoryCourse(int id, const std::string& stage);
nlohmann::json coursesAnswer(const std::vector<nlohmann::json>& items, const nlohmann::json& next,
                             const std::string& sort = "0");
