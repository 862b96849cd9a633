/*
 * Builds the surroundings in which the scan tests run: settings, user and token for a local
 * service, a recorder for statistics, and a navigation stack in a visible window. Scan answers lie
 * in a map shared with the request handlers, which look into it at each request, so a test can
 * fill it after construction. The same answers feed the book detail. What the screens asked for is
 * read back from the service's recorded requests, which is complete only after settle() has let
 * requests, answers and their handling finish.
 */
#include "ScanFixture.h"

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/CaptureConnection.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "service/YQAccessToken.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;

namespace {
// Takes everything after the first question mark, so a target ending in "scan?isbn=978" gives
// "isbn=978", and one without a query gives an empty key. The whole query is compared, so a key
// passed to answerScan must match it exactly.
std::string scanKeyOf(const std::string& target) {
  auto mark = target.find('?');
  return mark == std::string::npos ? "" : target.substr(mark + 1);
}
}  // namespace

ScanFixture::ScanFixture() : driver(platform::Size{375, 667}) {
  // Both service settings get the local address, so requests stay local whichever mode is chosen.
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  platform::Config::shared().set(YQDiscoverScanViewController::kQRHostsKey,
                                 json::array({"www.syw.example", "www.sywbooks.example"}));
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  YQAccessToken::manager().save("token-abc");
  statistics = std::make_shared<platform::RecordingStatisticsClient>();
  platform::StatisticsClient::install(statistics);
  platform::Permissions::shared().setCamera(platform::AuthorizationStatus::Authorized);
  // The handlers hold their own reference to the map. The fixture's member is declared last and
  // destroyed first, while the service still has its handlers.
  auto answers = scanAnswers_;
  service.on("GET", "/syw/v2/scan", [answers](const RecordedRequest& request) {
    auto found = answers->find(scanKeyOf(request.target));
    if (found == answers->end()) {
      return FakeAnswer::json({{"book_exists", 0}, {"items", json::array()}});
    }
    // A known key with an empty list also reports that no book exists; the status is sent as
    // given, so a failure can carry items or none.
    return FakeAnswer::json(
        {{"book_exists", found->second.first.empty() ? 0 : 1}, {"items", found->second.first}},
        found->second.second);
  });
  // Adds succeed unless a test calls answerAdds itself.
  answerAdds({200});
  // A book's detail answers the book as a scan found it.
  service.on("GET", "/syw/v2/bookshelf/books/[^/]+", [answers](const RecordedRequest& request) {
    // The id is the last part of the path. The first book with it in key order is answered,
    // without the status stored for its scan, so a failing scan does not make the detail fail.
    const auto isbnId = request.path.substr(request.path.rfind('/') + 1);
    for (const auto& [key, answer] : *answers) {
      for (const auto& book : answer.first) {
        if (book.value("isbn_id", "") == isbnId) return FakeAnswer::json(book);
      }
    }
    return FakeAnswer::empty(404);
  });
  root = std::make_shared<platform::ViewController>();
  root->setTitle("first");
  nav = platform::NavigationController::make(root);
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, {375, 667}});
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  settle();
}

ScanFixture::~ScanFixture() {
  // Answers under way are awaited first, then the windows are hidden, and last the main queue runs
  // what both have left behind. All of this must happen before the members are destroyed.
  platform::testing::ServiceAnswers::wait();
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
}

void ScanFixture::answerScan(const std::string& key, const json& items, int status) {
  (*scanAnswers_)[key] = {items, status};
}

void ScanFixture::answerAdds(std::vector<int> statuses) {
  std::vector<FakeAnswer> sequence;
  for (int status : statuses) sequence.push_back(FakeAnswer::json(json::object(), status));
  service.on("POST", "/syw/v2/user/bookshelf", std::move(sequence));
}

void ScanFixture::answerGroupBooks(const std::string& goodsId, const json& items, int status) {
  service.on("GET", "/syw/v2/goods/" + goodsId + "/books",
             FakeAnswer::json({{"items", items}}, status));
}

std::shared_ptr<YQDiscoverScanViewController> ScanFixture::openScanner() {
  auto scanner = std::make_shared<YQDiscoverScanViewController>();
  nav->pushViewController(scanner, false);
  settle();
  return scanner;
}

void ScanFixture::deliver(const std::shared_ptr<YQDiscoverScanViewController>& scanner,
                          const std::vector<platform::MetadataObject>& codes, bool then) {
  platform::CaptureConnection connection(platform::MediaType::Metadata);
  auto output = std::make_shared<platform::CaptureMetadataOutput>();
  // Running the hook synchronously means it has returned before the local output and connection go
  // away. Without the settling below, whatever it put on the main queue is still waiting when the
  // caller goes on.
  scanner->sessionQueue()->sync(
      [&] { scanner->captureOutputDidOutputMetadataObjects(*output, codes, connection); });
  if (then) settle();
}

void ScanFixture::settle() {
  // The first pass lets queued work send its requests, the wait lets them be answered, and the
  // second pass lets the screens act on the answers.
  driver.settle();
  platform::testing::ServiceAnswers::wait();
  driver.settle();
}

std::vector<std::string> ScanFixture::scans() const {
  std::vector<std::string> out;
  for (const auto& request : service.requests("GET", "/syw/v2/scan")) {
    out.push_back(scanKeyOf(request.target));
  }
  return out;
}

std::vector<std::string> ScanFixture::adds() const {
  std::vector<std::string> out;
  for (const auto& request : service.requests("POST", "/syw/v2/user/bookshelf")) {
    out.push_back(request.json().value("goods_id", ""));
  }
  return out;
}

json scanBook(int id, const json& changes) {
  json book = {{"goods_id", std::to_string(id)},
               {"goods_name", "Book " + std::to_string(id)},
               {"isbn_id", "978" + std::to_string(id)},
               {"bookshelf_img", "http://127.0.0.1:1/book.png"},
               {"is_added", "0"},
               {"is_group", 0}};
  // A merge patch replaces the given fields and removes those given as null, so {"goods_name",
  // nullptr} makes a book without a name.
  book.merge_patch(changes);
  return book;
}

platform::MetadataObject code(platform::MetadataObjectType type, const std::string& text) {
  platform::MetadataObject object;
  object.type = type;
  object.stringValue = text;
  return object;
}
