/*
 * Signs in user 1001, points the app at a local fake service and serves feed pages from a table
 * keyed by cursor. A test fills the table with answerPage, calls open to push the screen and let
 * its requests finish, then reads cells, ids and asked cursors. The settings, upload manager and
 * homepage maker are shared by the whole process, so the constructor sets them anew and the
 * destructor winds down what could still call back. The free functions at the end build records
 * and page answers.
 */
#include "FeedFixture.h"

#include <fstream>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "publish/YQUploadManager.h"
#include "publish/YQUploadTask.h"
#include "service/YQAccessToken.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

FeedFixture::FeedFixture(platform::Size screenSize)
    : driver(screenSize), pages_(std::make_shared<std::map<std::string, std::pair<json, int>>>()) {
  // Both addresses lead to the fake service, so requests stay local whichever mode is on.
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::setEnableDebug(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  YQUploadManager::resetForTesting();
  statistics = std::make_shared<platform::RecordingStatisticsClient>();
  platform::StatisticsClient::install(statistics);
  // The maker captures this fixture, so it must be cleared before the fixture goes; the destructor
  // does that.
  YQScreenMakers::userHomepage() = [this](const std::string& userId) {
    openedHomepages.push_back(userId);
    auto page = std::make_shared<platform::ViewController>();
    page->setTitle("homepage " + userId);
    return page;
  };
  (*pages_)["0"] = {feedPage({}, "-1"), 200};
  // The handler holds its own reference to the table, because pages_ is declared last in the class
  // and so is destroyed before the service.
  auto pages = pages_;
  service.on("GET", "/syw/v2/circle/contents",
             [pages](const platform::testing::RecordedRequest& request) {
               auto at = request.target.find("offset=");
               // Takes the rest of the target after the 7 characters of "offset=", so the cursor
               // must be the last parameter: "?size=20&offset=40" gives "40".
               auto offset = at == std::string::npos ? "" : request.target.substr(at + 7);
               auto found = pages->find(offset);
               // A cursor that no test has set fails with 404 instead of passing for an empty
               // page.
               if (found == pages->end()) return FakeAnswer::empty(404);
               return FakeAnswer::json(found->second.first, found->second.second);
             });
  // The pattern takes one path segment, so likes and follows succeed for any id.
  for (const char* method : {"PUT", "DELETE"}) {
    service.on(method, "/syw/v2/contents/[^/]+/praises", FakeAnswer::json(json::object()));
    service.on(method, "/syw/v2/user/following/[^/]+", FakeAnswer::json(json::object()));
  }
  service.on("GET", "/account/v1/signs/qcmvs",
             FakeAnswer::json({{"sign", "s"}, {"bucket", "b"}, {"appid", "1"}, {"ttl", 3600}}));
  nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, screenSize});
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  driver.settle();
}

void FeedFixture::storePendingUpload() {
  // Its credentials never come: the task stays current, and the strip has something to show.
  service.on("GET", "/account/v1/aliyunstss/ossv", FakeAnswer::noAnswer());
  auto task = std::make_shared<YQUploadTask>();
  task->setFileURL("pending.mp4");
  // Written to the path the task itself reports, which need not be the bare name it was given.
  std::ofstream(task->fileURL()) << "video";
  task->objectType = "1";
  // The table belongs to user 1001, the one the constructor signs in.
  YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("1001"));
}

bool FeedFixture::stripShown() {
  const auto& strip = YQUploadManager::manager().window();
  // A strip window that exists but sits at another height counts as not shown.
  return strip && strip->frame().origin.y == 0;
}

FeedFixture::~FeedFixture() {
  // The queue's calls would outlive the test.
  YQUploadManager::resetForTesting();
  platform::testing::ServiceAnswers::wait();
  // A test that never opened the feed has no screen to ask.
  if (screen) waitForCacheWrites();
  YQScreenMakers::userHomepage() = nullptr;
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  // Runs last, while the members still exist, so that work queued by the steps above does not meet
  // a destroyed fixture.
  platform::MainQueue::shared().runUntilIdle();
}

void FeedFixture::answerPage(const std::string& offset, const json& answer, int status) {
  (*pages_)[offset] = {answer, status};
}

std::shared_ptr<YQReaderClubViewController> FeedFixture::open() {
  screen = std::make_shared<YQReaderClubViewController>();
  nav->pushViewController(screen, false);
  settle();
  return screen;
}

void FeedFixture::settle() {
  // The first pass lets the screen send its requests, the wait lets the service answer them, and
  // the second pass delivers the answers to the screen.
  driver.settle();
  platform::testing::ServiceAnswers::wait(10, &service);
  driver.settle();
}

void FeedFixture::waitForCacheWrites() {
  // The copy keeps this screen alive while the queue runs, whatever happens to the member.
  auto shown = screen;
  platform::MainQueue::shared().runUntil([shown] { return shown->pendingCacheWrites() == 0; });
}

std::vector<std::string> FeedFixture::askedOffsets() const {
  std::vector<std::string> offsets;
  for (const auto& request : service.requests("GET", "/syw/v2/circle/contents")) {
    auto at = request.target.find("offset=");
    offsets.push_back(at == std::string::npos ? "" : request.target.substr(at + 7));
  }
  return offsets;
}

platform::TableViewCellPtr FeedFixture::cell(int row) {
  auto table = screen->tableView();
  auto path = platform::IndexPath::forRow(row, 0);
  table->scrollToRowAtIndexPath(path, platform::ScrollPosition::Top, false);
  driver.settle();
  return table->cellForRowAtIndexPath(path);
}

std::vector<std::string> FeedFixture::ids() const {
  std::vector<std::string> out;
  // A record without an id shows as "?", so positions still match the rows.
  for (const auto& content : screen->contents()) out.push_back(content->content_id.value_or("?"));
  return out;
}

json post(int id, const std::string& type, const std::string& userId, const json& changes) {
  json item = {{"content_id", std::to_string(id)},
               {"content_type", type},
               {"title", "Post " + std::to_string(id)},
               {"summary", "We read a book."},
               {"is_html", "1"},
               {"user_id", userId},
               {"user_name", "Member " + userId},
               {"pub_time", "2026-12-01 20:00"},
               {"praise", 3},
               {"praise_status", 0},
               {"comment_count", 2},
               {"friend_status", 0}};
  // A merge patch replaces the keys it names and removes those set to null: {"praise", 5}
  // overwrites the 3, {"title", nullptr} drops the title.
  item.merge_patch(changes);
  return item;
}

json feedPage(const std::vector<json>& items, const json& next) {
  return {{"items", items}, {"next", next}};
}

// Both ends are included: posts(1, 3) gives ids 1, 2 and 3, and a first above last gives none.
std::vector<json> posts(int first, int last) {
  std::vector<json> out;
  for (int id = first; id <= last; ++id) out.push_back(post(id));
  return out;
}
