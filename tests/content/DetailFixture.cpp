/*
 * Prepares the app's process-wide state and a fake service for tests of the content detail screen,
 * and builds the JSON that service returns. The constructor registers default answers, so a test
 * replaces only what it cares about before calling open(). Comments and related articles are
 * answered by offset from tables the handlers share, so entries can change while a screen is
 * shown. The destructor resets the outbox and the page hook that would otherwise carry over into
 * the next test.
 */
#include "DetailFixture.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "service/YQAccessToken.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"

using nlohmann::json;

DetailFixture::DetailFixture() : driver(platform::Size{375, 667}) {
  // Both address keys lead to the fake service, so requests reach it whichever mode is on.
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::setEnableDebug(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  statistics = std::make_shared<platform::RecordingStatisticsClient>();
  platform::StatisticsClient::install(statistics);
  // The hook captures this fixture, so the destructor has to clear it. Each opened page is noted
  // as url, space, title, with an empty string for a missing part.
  YQScreenMakers::webPage() = [this](const std::optional<std::string>& url,
                                     const std::optional<std::string>& title) {
    openedPages.push_back(url.value_or("") + " " + title.value_or(""));
    auto page = std::make_shared<platform::ViewController>();
    page->setTitle("book page");
    return page;
  };
  answerDetail(detailJson());
  // A video screen's cloud-video object fetches its credentials as the screen loads.
  service.on("GET", "/account/v1/signs/qcmvs",
             platform::testing::FakeAnswer::json(
                 {{"sign", "s"}, {"bucket", "b"}, {"appid", "1"}, {"ttl", 3600}}));
  answerComments("0", page({}, "-1"));
  answerRelated("0", page({}, "-1"));
  nav = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, {375, 667}});
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  driver.settle();
}

DetailFixture::~DetailFixture() {
  // Answers still under way are awaited before the state they might touch is reset.
  waitForAnswers();
  // The program ends: nothing of this test's outbox reaches the next one.
  YQAccountOutbox::resetForTesting();
  YQScreenMakers::webPage() = nullptr;
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  // Runs what hiding the windows or late answers queued, while the fixture's members are still
  // alive.
  platform::MainQueue::shared().runUntilIdle();
}

void DetailFixture::answerDetail(const json& detail, int status, const std::string& id) {
  service.on("GET", "/syw/v2/contents/" + id, platform::testing::FakeAnswer::json(detail, status));
}

// The handler is registered only on the first call for a table; later calls just change entries.
// It captures its own shared pointer, since `table` is a reference to the fixture's member. An
// offset with no entry gets 404.
void DetailFixture::serveTable(const std::string& path, std::shared_ptr<Table>& table) {
  if (table) return;
  table = std::make_shared<Table>();
  auto shared = table;
  service.on("GET", path, [shared](const platform::testing::RecordedRequest& request) {
    auto at = request.target.find("offset=");
    auto offset = at == std::string::npos ? "" : request.target.substr(at + 7);
    auto found = shared->find(offset);
    if (found == shared->end()) return platform::testing::FakeAnswer::empty(404);
    return platform::testing::FakeAnswer::json(found->second.first, found->second.second);
  });
}

// The path holds content id 7, the one open() shows.
void DetailFixture::answerComments(const std::string& offset, const json& answer, int status) {
  serveTable("/syw/v2/contents/7/comments", comments_);
  (*comments_)[offset] = {answer, status};
}

// The path holds 88, the goods_id in detailJson; a test that changes that id is not served from
// this table.
void DetailFixture::answerRelated(const std::string& offset, const json& answer, int status) {
  serveTable("/syw/v2/goods/88/contents/recommended", related_);
  (*related_)[offset] = {answer, status};
}

void DetailFixture::waitForAnswers() { platform::testing::ServiceAnswers::wait(); }

// The second pass lets the screen handle the answers that the wait brought in.
void DetailFixture::settle() {
  driver.settle();
  waitForAnswers();
  driver.settle();
}

// Comment mode is set before the push, so it is already in place when the screen loads.
std::shared_ptr<YQContentDetailViewController> DetailFixture::open(int type, bool commentMode) {
  screen = std::make_shared<YQContentDetailViewController>(type, "7");
  screen->setCommentMode(commentMode);
  nav->pushViewController(screen, false);
  settle();
  return screen;
}

std::vector<std::string> DetailFixture::askedOffsets(const std::string& pathPattern) const {
  std::vector<std::string> offsets;
  for (const auto& request : service.requests("GET", pathPattern)) {
    auto at = request.target.find("offset=");
    offsets.push_back(at == std::string::npos ? "" : request.target.substr(at + 7));
  }
  return offsets;
}

// Scrolling and settling come first, so that the row is laid out when its cell is asked for.
platform::TableViewCellPtr DetailFixture::cell(int section, int row) {
  auto table = screen->tableView();
  auto path = platform::IndexPath::forRow(row, section);
  table->scrollToRowAtIndexPath(path, platform::ScrollPosition::Middle, false);
  driver.settle();
  return table->cellForRowAtIndexPath(path);
}

// Changes are applied as a JSON merge patch: a given key replaces the default, a null removes it.
// Passing {{"goods_id", nullptr}} gives a detail without that field.
json detailJson(const json& changes) {
  json detail = {{"content_id", "7"},
                 {"content_type", "5"},
                 {"title", "Reading Goodnight Moon"},
                 {"user_id", "2002"},
                 {"user_name", "Lily"},
                 {"pub_time", "2026-12-01 20:00"},
                 {"click", 31},
                 {"praise", 12},
                 {"praise_status", 0},
                 {"collection_status", "0"},
                 {"is_html", "0"},
                 {"is_open", "1"},
                 {"content", "We read it every night before bed."},
                 {"goods_id", "88"},
                 {"goods_name", "Goodnight Moon"},
                 {"goods_thumb", "http://127.0.0.1:1/book.png"},
                 {"book_url", "https://shop.example/book/88"}};
  detail.merge_patch(changes);
  return detail;
}

// The day is 1 + id % 9, which stays within 1 to 9 and so fits behind the fixed "0": id 8 gives
// 09, id 9 gives 01. Ids nine apart share a date.
json commentJson(int id, const std::string& text, const json& changes) {
  json comment = {{"comment_id", std::to_string(id)},
                  {"content_id", "7"},
                  {"content", text},
                  {"user_id", std::to_string(3000 + id)},
                  {"user_name", "Reader " + std::to_string(id)},
                  {"created_at", "2026-12-0" + std::to_string(1 + id % 9) + " 10:00"}};
  comment.merge_patch(changes);
  return comment;
}

json articleJson(int id, const std::string& type) {
  return {{"content_id", std::to_string(id)},
          {"content_type", type},
          {"title", "Article " + std::to_string(id)},
          {"user_name", "Author " + std::to_string(id)}};
}

// The tables are keyed by the same cursor that goes into next; the constructor's empty pages use
// "-1" there.
json page(const std::vector<json>& items, const json& next) {
  return {{"items", items}, {"next", next}};
}
