/*
 * Sets up a signed-in app with a window and a local service, and runs a theory screen in it. Tests
 * register answers with answerTheory() and answerCourses(), call open(), and then ask askedPages()
 * and theoryRequests() what was requested. The answers are registered for channel 9 only, while
 * the request counts take any channel. Much of the state is shared by the whole process, so the
 * destructor puts part of it back for the next test. The free functions at the end build the JSON
 * bodies.
 */
#include "TheoryFixture.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "service/YQAccessToken.h"

using nlohmann::json;

TheoryFixture::TheoryFixture(platform::Size size) : driver(size) {
  // Both addresses lead to the local service, so no request depends on which mode is chosen.
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  // Set before monitoring starts, so the tests do not depend on the network of the machine they
  // run on.
  platform::ReachabilityMonitor::shared().setSimulatedStatus(
      platform::ReachabilityMonitor::Status::ReachableViaWiFi);
  platform::ReachabilityMonitor::shared().startMonitoring();
  // Replaces the web page with an empty screen and records the address, "" when there is none. The
  // function holds `this`, so it must not outlive the fixture.
  YQScreenMakers::webPage() = [this](const std::optional<std::string>& url,
                                     const std::optional<std::string>&) {
    openedPages.push_back(url.value_or(""));
    auto page = std::make_shared<platform::ViewController>();
    page->setTitle("book list");
    return page;
  };
  // A plain screen at the bottom gives the screen under test something to go back to.
  nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, size});
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  driver.settle();
}

TheoryFixture::~TheoryFixture() {
  // Waits first, while the window and the screens that receive the answers still exist.
  waitForAnswers();
  platform::ReachabilityMonitor::shared().resetForTesting();
  // Drops the function that points at this fixture.
  YQScreenMakers::webPage() = nullptr;
  // Covers every window of the application, including those a test opened besides this one.
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
  // Reset again, because blocks run from the queue just above may have touched the monitor.
  platform::ReachabilityMonitor::shared().resetForTesting();
}

void TheoryFixture::answerTheory(const json& theory, int status) {
  service.on("GET", "/syw/v2/channels/9/theory",
             platform::testing::FakeAnswer::json(theory, status));
}

// The first call registers one handler and later calls only change its table, so pages can be
// added or replaced while a screen is open. The key "" answers a request without a page.
void TheoryFixture::answerCourses(const std::string& page, const json& answer, int status) {
  if (!pages_) {
    pages_ = std::make_shared<Pages>();
    // The handler shares ownership of the table, so it stays valid however long the service keeps
    // the handler.
    auto table = pages_;
    service.on("GET", "/syw/v2/channels/9/courses",
               [table](const platform::testing::RecordedRequest& request) {
                 // Takes everything after "page=", so the page has to be the last parameter:
                 // "courses?page=2" gives "2".
                 auto at = request.target.find("page=");
                 auto page = at == std::string::npos ? "" : request.target.substr(at + 5);
                 auto found = table->find(page);
                 // A page that no test registered is answered with 404.
                 if (found == table->end()) return platform::testing::FakeAnswer::empty(404);
                 return platform::testing::FakeAnswer::json(found->second.first,
                                                            found->second.second);
               });
  }
  (*pages_)[page] = {answer, status};
}

void TheoryFixture::waitForAnswers() { platform::testing::ServiceAnswers::wait(10, &service); }

// Answers must be registered before this call. The first settle finishes the push and lets
// requests go out, the second lets the screen use the answers.
std::shared_ptr<YQClassroomCourseTheroyViewController> TheoryFixture::open(
    const std::string& channel) {
  screen = std::make_shared<YQClassroomCourseTheroyViewController>(channel);
  screen->channel_theroy_name = "Theory of nine";
  screen->channel_course_stage = "3";
  screen->backgroundColor = platform::Color::rgb(121, 175, 66);
  nav->pushViewController(screen, true);
  driver.settle();
  waitForAnswers();
  driver.settle();
  return screen;
}

void TheoryFixture::leave() {
  // Leaves by the screen's own back action, so open() must have been called before. The wait
  // covers requests sent on leaving.
  screen->backAction();
  driver.settle();
  waitForAnswers();
}

// Cuts the page out as answerCourses() does, so the results can be compared with the keys used
// there; "" means that no page was given.
std::vector<std::string> TheoryFixture::askedPages(const std::string& channel) const {
  std::vector<std::string> pages;
  for (const auto& request : service.requests("GET", "/syw/v2/channels/" + channel + "/courses")) {
    auto at = request.target.find("page=");
    pages.push_back(at == std::string::npos ? "" : request.target.substr(at + 5));
  }
  return pages;
}

std::size_t TheoryFixture::theoryRequests(const std::string& channel) const {
  return service.requests("GET", "/syw/v2/channels/" + channel + "/theory").size();
}

// Writes one sound file for each definition and returns the addresses by name. The file name must
// stay the same as the one localVideo() builds.
json TheoryFixture::localVideos(const std::vector<std::string>& definitions) {
  json urls = json::object();
  for (const auto& definition : definitions) {
    platform::testing::MediaFixtures::writeMp3(home.path() / (definition + ".mp3"), 120);
    urls[definition] = localVideo(definition);
  }
  return urls;
}

// Only names the file; localVideos() creates it.
std::string TheoryFixture::localVideo(const std::string& definition) const {
  return "file://" + (home.path() / (definition + ".mp3")).string();
}

json theoryAnswer(const std::string& introduce) {
  return {{"channel_id", 9},
          {"channel_name", "Channel nine"},
          {"introduce", introduce},
          {"mvs_video_info",
           {{"video_play_url",
             {{"f10", "https://video.example/a.f10.mp4"},
              {"f20", "https://video.example/a.f20.mp4"},
              {"f30", "https://video.example/a.f30.mp4"}}},
            {"video_cover", "https://img.example/cover.png"}}},
          {"booklist_name", "Books of nine"},
          {"booklist_url", "https://web.example/books"},
          {"booklist_cover", "https://img.example/books.png"},
          {"share_url", "https://web.example/share/books"}};
}

// One number feeds every field: 7 gives "course 7" and an image address ending in
// "c7.png?w=400&h=300".
json theoryCourse(int id, const std::string& stage) {
  return {{"course_number", id},
          {"course_id", id},
          {"course_name", "course " + std::to_string(id)},
          {"introduce", "About course " + std::to_string(id)},
          {"introduce_img", "https://img.example/c" + std::to_string(id) + ".png?w=400&h=300"},
          {"course_stage", stage}};
}

// `next` is JSON rather than a string, so a test can send null or a number as the next page. No
// items give an empty array.
json coursesAnswer(const std::vector<json>& items, const json& next, const std::string& sort) {
  return {{"items", items}, {"next_page", next}, {"sort_by_stage", sort}};
}
