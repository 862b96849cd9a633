/*
 * Serves three paged lists from one table keyed by path and cursor, and can hold back a chosen
 * page so that a test sees the screen while it is still loading. Tests set answers and gates, push
 * a screen, and read the asked cursors afterwards. The service's handlers and the test share the
 * table under its mutex, and the destructor opens the gates before it waits for requests.
 */
#include "ListFixture.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "service/YQAccessToken.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {
// Everything after "offset=" is the cursor, so that parameter has to come last; without it the
// cursor is empty.
std::string offsetOf(const std::string& target) {
  const auto at = target.find("offset=");
  return at == std::string::npos ? "" : target.substr(at + 7);
}
}  // namespace

ListFixture::ListFixture(platform::Size screenSize)
    : driver(screenSize), pages_(std::make_shared<Pages>()) {
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  statistics = std::make_shared<platform::RecordingStatisticsClient>();
  platform::StatisticsClient::install(statistics);
  YQScreenMakers::userHomepage() = [this](const std::string& userId) {
    openedHomepages.push_back(userId);
    auto homepage = std::make_shared<platform::ViewController>();
    homepage->setTitle("homepage " + userId);
    return homepage;
  };
  auto pages = pages_;
  for (const char* path : {kMessages, kArticles, kAuthors}) {
    const std::string route = path;
    service.on("GET", route, [pages, route](const platform::testing::RecordedRequest& request) {
      // The same cursor can be set apart for each list: cursor 20 of the articles has the key
      // "/syw/v2/column/contents?20".
      const std::string key = route + "?" + offsetOf(request.target);
      std::shared_future<void> gate;
      std::pair<json, int> answer{page({}, "-1"), 200};
      {
        // The lock covers only the lookup. Answer and gate are copied out, so a page already asked
        // for keeps its answer even if the test sets another while it is held.
        std::lock_guard lock(pages->mutex);
        if (auto found = pages->answers.find(key); found != pages->answers.end()) {
          answer = found->second;
        }
        if (auto held = pages->gates.find(key); held != pages->gates.end()) gate = held->second;
      }
      // Waits without the mutex; otherwise a held page would block answerPage, holdPage and the
      // other pages too.
      if (gate.valid()) gate.wait();
      return FakeAnswer::json(answer.first, answer.second);
    });
  }
  // The last segment is optional, so this answers for one message as well as for the whole list.
  service.on("DELETE", "/syw/v2/user/messages(/[^/]+)?", FakeAnswer::json(json::object()));
  for (const char* method : {"PUT", "DELETE"}) {
    service.on(method, "/syw/v2/user/following/[^/]+", FakeAnswer::json(json::object()));
  }
  nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, screenSize});
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  driver.settle();
}

ListFixture::~ListFixture() {
  // Opens gates that a test left closed, since a handler stuck on one would never finish its
  // request. A gate already opened throws on the second set_value, which is expected here.
  for (auto& gate : gates_) {
    try {
      gate->set_value();
    } catch (const std::future_error&) {
    }
  }
  platform::testing::ServiceAnswers::wait();
  YQScreenMakers::userHomepage() = nullptr;
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
}

void ListFixture::answerPage(const std::string& path, const std::string& offset, const json& answer,
                             int status) {
  std::lock_guard lock(pages_->mutex);
  pages_->answers[path + "?" + offset] = {answer, status};
}

std::function<void()> ListFixture::holdPage(const std::string& path, const std::string& offset) {
  auto gate = std::make_shared<std::promise<void>>();
  // Kept here too, so that the destructor can open the gate when the test never calls the returned
  // function.
  gates_.push_back(gate);
  {
    std::lock_guard lock(pages_->mutex);
    // A shared future lets several requests for this page wait on one gate. Once opened it stays
    // open, so later requests pass straight through.
    pages_->gates[path + "?" + offset] = gate->get_future().share();
  }
  // Calling this more than once does no harm: the error from the second set_value is swallowed.
  return [gate] {
    try {
      gate->set_value();
    } catch (const std::future_error&) {
    }
  };
}

std::vector<std::string> ListFixture::askedOffsets(const std::string& path) const {
  std::vector<std::string> offsets;
  for (const auto& request : service.requests("GET", path)) {
    offsets.push_back(offsetOf(request.target));
  }
  return offsets;
}

void ListFixture::push(const std::shared_ptr<platform::ViewController>& screen) {
  nav->pushViewController(screen, false);
  settle();
}

void ListFixture::settle() {
  driver.settle();
  platform::testing::ServiceAnswers::wait(10, &service);
  driver.settle();
}

json page(const std::vector<json>& items, const json& next) {
  return {{"items", items}, {"next", next}};
}
