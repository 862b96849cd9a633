/*
 * Builds the signed-in state the classroom tests run in and takes it down again. The constructor
 * points the app's settings at the local service and stores a user and a token, show and
 * showInTabs bring a screen up, and settle lets service answers and screen work run out. Children
 * and answers have to be set up before a screen is shown if its first load is to see them. The
 * settings are reached through shared objects, not through the fixture.
 */
#include "ClassroomFixture.h"

#include <algorithm>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "records/YQBabyModel.h"
#include "service/YQAccessToken.h"

using nlohmann::json;

namespace {
// Stands for the shell's main tab screen, which the home recognises by its class name.
class YQMainViewController : public platform::TabBarController {};
}  // namespace

// The service is declared before the driver and is already built here, so its address can be read.
// Both address settings get the same value, so the mode does not decide where requests go.
ClassroomFixture::ClassroomFixture(platform::Size screen) : driver(screen) {
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, screen});
}

// The body runs before the members are destroyed, so late answers and queued work still find the
// service, driver and window. Answers are awaited first because they can queue more work, and the
// queue is drained last to take in what hiding the windows adds.
ClassroomFixture::~ClassroomFixture() {
  platform::testing::ServiceAnswers::wait();
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
}

void ClassroomFixture::show(const std::shared_ptr<platform::ViewController>& root) {
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  driver.settle();
}

std::shared_ptr<platform::TabBarController> ClassroomFixture::showInTabs(
    const std::shared_ptr<platform::ViewController>& screen, bool asMainTabScreen) {
  auto tabs = asMainTabScreen ? std::make_shared<YQMainViewController>()
                              : std::make_shared<platform::TabBarController>();
  tabs->setViewControllers({platform::NavigationController::make(screen)});
  show(tabs);
  return tabs;
}

// Unlike driver.settle(), this waits for outstanding answers too, so a test that holds one back
// has to use the driver's.
void ClassroomFixture::settle() {
  platform::testing::ServiceAnswers::wait();
  driver.settle();
}

bool ClassroomFixture::shownMessage(const std::string& text) {
  const auto texts = driver.messages().texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::size_t ClassroomFixture::count(const std::string& method, const std::string& path) const {
  return service.requests(method, path).size();
}

std::vector<std::shared_ptr<YQBabyModel>> ClassroomFixture::storeBabies(int count, int current) {
  std::vector<std::shared_ptr<YQBabyModel>> babies;
  for (int i = 0; i < count; ++i) {
    auto baby = std::make_shared<YQBabyModel>();
    baby->baby_id = std::to_string(i + 1);
    baby->name = "baby" + std::to_string(i + 1);
    baby->avatar = "https://img.example/baby" + std::to_string(i + 1) + ".png";
    // Ids run one ahead of the index: storeBabies(2, 0) marks the child with id "1", and -1
    // matches no index.
    baby->is_selected = i == current ? "1" : "0";
    babies.push_back(baby);
  }
  YQGlobalConfig::setBabies(babies);
  return babies;
}

json offerCourse(const std::string& id, int completedContents, int interval) {
  // The id must start with a number, or std::stoi throws. It is sent as a number, while the tests
  // read it back from the record as text.
  return {{"course_id", std::stoi(id)},
          {"course_name", "course " + id},
          {"course_img_thumb", "https://img.example/thumb" + id + ".png"},
          {"course_img_middle", "https://img.example/middle" + id + ".png"},
          {"isbn_id", "isbn" + id},
          {"bookname", "book " + id},
          {"content_count", 3},
          {"completed_content_count", completedContents},
          {"section_count", 5},
          {"completed_section_count", 2},
          {"next_course_interval", interval},
          {"next_course_time", "明天 08:00"}};
}
