/*
 * Gives the course test's tests a ready environment: a signed-in user with a current child, a fake
 * service, a simulated screen and the runner that plays the practices. A test builds practices
 * with practice(), passes them to open(), and then speaks for the shown practice screen through
 * progress() and end(), which call that screen's delegate. Log lines are collected from the
 * constructor on, because the destructor counts them to learn whether the score reports have been
 * answered.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "coursetest/YQCourseTestCompleteView.h"
#include "coursetest/YQCourseTestViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "records/YQBabyModel.h"
#include "service/YQAccessToken.h"

namespace coursetest {

// Counts the runner's end calls, as the course page would receive them.
struct CoursePage : YQCourseTestViewControllerDelegate {
  // Raised at each end call, so a test can see that the runner ended once and not twice.
  int ended = 0;
  void courseTestViewControllerDidEndTest(YQCourseTestViewController&) override { ++ended; }
};

// A signed-in user with a current child, the service on a FakeService, and a window whose root
// screen presents the runner in a navigation screen, as the course page does.
struct CourseTestWorld {
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  // Owned by the world, so the counter can still be read after the runner has closed.
  std::shared_ptr<CoursePage> page = std::make_shared<CoursePage>();
  // Empty until open() is called; a second open() replaces it.
  std::shared_ptr<YQCourseTestViewController> runner;
  std::vector<std::string> logLines;

  CourseTestWorld() {
    // Granted beforehand, so that no permission question gets in the way of a practice.
    platform::Permissions::shared().setMicrophone(platform::AuthorizationStatus::Authorized);
    YQGlobalConfig::setEnableDebug(true);
    // The sink captures this, and so the destructor has to remove it before logLines goes.
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { logLines.push_back(line); });
    platform::Config::shared().set("service.test", service.baseURL());
    YQGlobalConfig::setProductionMode(false);
    YQGlobalConfig::saveUserId(std::string("u1"));
    YQAccessToken::manager().save(std::string("tok"));
    // The selected child is the one score reports are for; without a current child reportsSent()
    // gives 0.
    YQGlobalConfig::setBabies(
        std::vector{YQBabyModel::fromJSON({{"baby_id", "b1"}, {"is_selected", "1"}})});
    // Any PUT below the babies path is answered with an empty object and status 200, so a score
    // report succeeds unless a test sets another answer.
    service.on("PUT", "/syw/v2/babies/.*", platform::testing::FakeAnswer::json({}, 200));
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver.settle();
  }

  // Score reports run to their answers, and a shown card goes, so nothing outlives the test.
  ~CourseTestWorld() {
    // The order matters: the answers are awaited while the sink still collects lines, then a card
    // is dismissed and given a second to fade, and the sink goes last. The 10 second limit keeps
    // an unanswered report from hanging the run. Without reports the condition 0 >= 0 holds from
    // the start.
    platform::MainQueue::shared().runUntil([&] { return reportsAnswered() >= reportsSent(); }, 10);
    if (auto card = shownCard()) card->dismiss();
    driver.advance(1);
    platform::Log::setSink(nullptr);
  }

  // Every scored practice is reported unless the course came from a share or has no child.
  std::size_t reportsSent() const {
    // The checks run from left to right, so the runner is known to exist before it is asked
    // anything, and the list is known to exist before it is counted.
    if (!runner || runner->fromShare() || !YQGlobalConfig::getCurrentBaby() || !runner->tests()) {
      return 0;
    }
    return static_cast<std::size_t>(std::count_if(runner->tests()->begin(), runner->tests()->end(),
                                                  [](const auto& test) { return test->score; }));
  }

  std::size_t reportsAnswered() const {
    return static_cast<std::size_t>(
        std::count(logLines.begin(), logLines.end(), "update test score success"));
  }

  // Looks at the direct subviews of the windows and returns the first card found, or null when
  // none is up.
  static std::shared_ptr<YQCourseTestCompleteView> shownCard() {
    for (const auto& window : platform::Application::shared().windows()) {
      for (const auto& view : window->subviews()) {
        if (auto card = std::dynamic_pointer_cast<YQCourseTestCompleteView>(view)) return card;
      }
    }
    return nullptr;
  }

  // The default is an empty list, which is not the same as no list: reportsSent() tests for the
  // latter. The delegate, ids and share flag are set before the runner is presented, and the added
  // second lets the animated presentation end.
  void open(YQCourseTestViewController::Tests tests = records::RecordList<YQCourseTestModel>{},
            bool fromShare = false) {
    runner = std::make_shared<YQCourseTestViewController>(std::move(tests));
    runner->setDelegate(page);
    runner->setRelateCourseId(std::string("c1"));
    runner->setRelateSectionId(std::string("s1"));
    runner->setFromShare(fromShare);
    root->present(platform::NavigationController::make(runner), true);
    driver.advance(1);
  }

  // One practice of `type` with `items` items.
  static std::shared_ptr<YQCourseTestModel> practice(int type, int items, std::string id = "p",
                                                     std::string name = "练习") {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < items; ++i) list.push_back({{"sentence", "Line " + std::to_string(i)}});
    nlohmann::json item = {{"practice_id", id}, {"practice_name", name}, {"practice_type", type}};
    // The type decides where the lines go. Types 1 and 3 wrap them as the options of a single
    // entry, type 2 takes them as a flat list, and type 4 makes each line a question with options
    // of its own. For another type the record has no lines at all.
    if (type == 1) item["dialogues"] = {{{"options", list}}};
    if (type == 2) item["repeat"] = list;
    if (type == 3) item["image"] = {{{"options", list}}};
    if (type == 4) {
      // Each question has a picture to tap (a question without one ends by itself).
      for (auto& question : list) {
        question["options"] = {{{"image", "http://127.0.0.1:1/p.png"}, {"is_right", true}}};
      }
      item["images"] = list;
    }
    return YQCourseTestModel::fromJSON(item);
  }

  // What the shown practice screen reports, as it would.
  void progress(std::int64_t index) { progressOf(runner->testViewController(), index); }
  void end(std::int64_t score) { endOf(runner->testViewController(), score); }
  // These take the screen as an argument, so a test can also report for one that the runner no
  // longer shows.
  static void progressOf(const platform::ViewControllerPtr& screen, std::int64_t index);
  static void endOf(const platform::ViewControllerPtr& screen, std::int64_t score);

  // Counts PUT requests to any path and gives up after 10 seconds, so check the result before
  // reading the requests.
  bool waitForRequests(std::size_t count) {
    return platform::MainQueue::shared().runUntil(
        [&] { return service.requests("PUT", ".*").size() >= count; }, 10);
  }
};

// Tries the four practice screen types in turn and calls the matching delegate method. A null
// screen or one of another type does nothing. The delegate must still be alive, as the locked
// pointer is used directly.
inline void CourseTestWorld::progressOf(const platform::ViewControllerPtr& screen,
                                        std::int64_t index) {
  if (auto s = std::dynamic_pointer_cast<YQCourseTestDialogViewController>(screen)) {
    s->delegate().lock()->dialogViewController(*s, index);
  } else if (auto s = std::dynamic_pointer_cast<YQCourseTestFollowReadViewController>(screen)) {
    s->delegate().lock()->followReadView(*s, index);
  } else if (auto s = std::dynamic_pointer_cast<YQCourseTestSelectOfImageViewController>(screen)) {
    s->delegate().lock()->selectOfImageViewController(*s, index);
  } else if (auto s = std::dynamic_pointer_cast<YQCourseTestSelectOfImagesViewController>(screen)) {
    s->delegate().lock()->selectOfImagesViewController(*s, index);
  }
}

// Dispatches like progressOf() and passes the score on unchanged. The cast pointer shares
// ownership, so the screen stays alive during the call even if the runner replaces it in answer.
inline void CourseTestWorld::endOf(const platform::ViewControllerPtr& screen, std::int64_t score) {
  if (auto s = std::dynamic_pointer_cast<YQCourseTestDialogViewController>(screen)) {
    s->delegate().lock()->dialogViewControllerDidEndTest(*s, score);
  } else if (auto s = std::dynamic_pointer_cast<YQCourseTestFollowReadViewController>(screen)) {
    s->delegate().lock()->followReadViewDidEndTest(*s, score);
  } else if (auto s = std::dynamic_pointer_cast<YQCourseTestSelectOfImageViewController>(screen)) {
    s->delegate().lock()->selectOfImageViewControllerDidEndTest(*s, score);
  } else if (auto s = std::dynamic_pointer_cast<YQCourseTestSelectOfImagesViewController>(screen)) {
    s->delegate().lock()->selectOfImagesViewControllerDidEndTest(*s, score);
  }
}

}  // namespace coursetest
