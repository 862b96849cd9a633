/*
 * Runs the bookshelf tab against a local service whose answers the tests can change at any moment.
 * The constructor registers route handlers that look up shared tables when a request arrives, and
 * the answer and hold methods only edit those tables or register a route anew. A test fills the
 * tables and the local copy first, then calls open(), which builds the screen and settles it.
 * Afterwards calls() tells what was asked, and the stored-copy readers tell what the screen wrote
 * to the database.
 */
#include "BookshelfFixture.h"

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/Application.h"
#include "service/YQAccessToken.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;

namespace {
// Takes the text behind the first "key=" up to the next "&", still percent-encoded: "page" in
// "/x?page=2&q=a" gives "2". A missing key gives the same "" as an empty value.
std::string queryValue(const std::string& target, const std::string& key) {
  auto at = target.find(key + "=");
  if (at == std::string::npos) return "";
  auto start = at + key.size() + 1;
  auto end = target.find('&', start);
  return target.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Percent-decoded, as the service reads it.
std::string decoded(const std::string& text) {
  // Turns each "%" and its two hex digits into one byte, so "%E4%B9%A6" becomes the three bytes of
  // "书". A "+" stays a plus.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two more characters must follow the "%"; in a text ending in "%4" both characters are copied
    // as they are.
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      // With the loop's own step this passes the "%" and both digits.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
}  // namespace

// The service member exists before this body runs, so its address is known here. Both settings get
// that address, and whichever of them is read leads to the local service.
BookshelfFixture::BookshelfFixture(double width) : driver(platform::Size{width, 667}) {
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId(kUserId);
  YQAccessToken::manager().save("token-abc");
  statistics = std::make_shared<platform::RecordingStatisticsClient>();
  platform::StatisticsClient::install(statistics);
  // Without this default, tests that don't care about a recommendation would find no answer
  // registered for its route.
  answerRecommended(nullptr);
  // The handlers hold the tables through shared pointers of their own and not through the fixture,
  // so they see later edits and keep the tables alive for as long as they need them.
  auto pages = pages_;
  auto gates = gates_;
  service.on("GET", "/syw/v2/user/bookshelf", [pages, gates](const RecordedRequest& request) {
    const auto page = queryValue(request.target, "page");
    // The gate comes before the lookup: a held request gets the answer that stands in the table
    // when the gate opens, not the one from when it arrived.
    if (auto gate = gates->find("page " + page); gate != gates->end()) gate->second->wait();
    auto found = pages->find(page);
    if (found == pages->end()) return FakeAnswer::empty(404);
    return FakeAnswer::json(found->second.body, found->second.status);
  });
  auto searches = searches_;
  service.on("GET", "/syw/v2/user/bookshelf/search",
             [searches, gates](const RecordedRequest& request) {
               // Tests key their answers by plain text, so the query has to be decoded before both
               // the gate and the answer are looked up.
               const auto text = decoded(queryValue(request.target, "q"));
               if (auto gate = gates->find("search " + text); gate != gates->end()) {
                 gate->second->wait();
               }
               auto found = searches->find(text);
               if (found == searches->end()) return FakeAnswer::json(shelfPage({}, "-1", "1"));
               return FakeAnswer::json(found->second.body, found->second.status);
             });
  answerDelete(200);
  // A book's detail answers the book as the shelf, the recommendation or a search gave it.
  auto recommended = recommended_;
  service.on("GET", "/syw/v2/bookshelf/books/[^/]+",
             [pages, searches, recommended](const RecordedRequest& request) {
               // The last path segment is the ISBN id: ".../books/9782" asks for "9782", which is
               // book 2 of bookJson().
               const auto isbnId = request.path.substr(request.path.rfind('/') + 1);
               // The recommendation stands first and so wins over a shelf or search book with the
               // same id. Only top-level items are collected; the members inside a group's "books"
               // are not found here.
               std::vector<json> known = {*recommended};
               for (const auto* answers : {pages.get(), searches.get()}) {
                 for (const auto& [key, answer] : *answers) {
                   for (const auto& book : answer.body.value("items", json::array())) {
                     known.push_back(book);
                   }
                 }
               }
               for (const auto& book : known) {
                 // The recommendation may be null, and value() throws on anything but an object,
                 // so the type is checked first.
                 if (book.is_object() && book.value("isbn_id", "") == isbnId) {
                   return FakeAnswer::json(book);
                 }
               }
               return FakeAnswer::empty(404);
             });
  tabs = std::make_shared<platform::TabBarController>();
  // The window stays without a root until open(), which leaves tests time to fill the tables and
  // the local copy.
  window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, {width, 667}});
}

BookshelfFixture::~BookshelfFixture() {
  // Held handlers would otherwise keep the wait below busy until their gates time out. Opening a
  // gate twice does no harm, so a test may have opened it already.
  for (auto& [name, gate] : *gates_) gate->open();
  platform::testing::ServiceAnswers::wait();
  // Hiding comes after the answers are in, and the queue runs last, while the members are still
  // alive.
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
}

// Keeps the book for the detail route as well, and registers the route again so that this answer
// takes over from the earlier one.
void BookshelfFixture::answerRecommended(const json& recommendation, int status) {
  *recommended_ = recommendation;
  service.on("GET", "/syw/v2/user/bookshelf/recommended",
             FakeAnswer::json({{"recommendation", recommendation}}, status));
}

// Pages are keyed by the text of the query, so "-1" is a page like any other. A second call for a
// page replaces its answer from the next lookup on.
void BookshelfFixture::answerPage(const std::string& page, const json& answer, int status) {
  (*pages_)[page] = {answer, status};
}

void BookshelfFixture::answerSearch(const std::string& text, const json& answer) {
  (*searches_)[text] = {answer, 200};
}

// Once opened, the gate stays registered and lets later requests for the page through at once.
std::shared_ptr<AnswerGate> BookshelfFixture::holdPage(const std::string& page) {
  auto gate = std::make_shared<AnswerGate>();
  (*gates_)["page " + page] = gate;
  return gate;
}

// `text` is the plain search text, as the handler compares it after decoding.
std::shared_ptr<AnswerGate> BookshelfFixture::holdSearch(const std::string& text) {
  auto gate = std::make_shared<AnswerGate>();
  (*gates_)["search " + text] = gate;
  return gate;
}

void BookshelfFixture::answerDelete(int status) {
  service.on("DELETE", "/syw/v2/user/bookshelf", FakeAnswer::json(json::object(), status));
}

// Builds a new shelf on each call but keeps the window and the tab controller, so a test can
// change the account and open again. The former shelf then leaves the tabs.
std::shared_ptr<YQBookshelfViewController> BookshelfFixture::open() {
  screen = std::make_shared<YQBookshelfViewController>();
  nav = platform::NavigationController::make(screen);
  // An empty first tab gives tests somewhere to go when the shelf has to disappear.
  auto first = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  tabs->setViewControllers({first, nav});
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  tabs->setSelectedIndex(1);
  settle();
  return screen;
}

// The driver runs on both sides of the wait: the first run lets due work send its requests, the
// second lets the answers reach the screen.
void BookshelfFixture::settle() {
  driver.settle();
  platform::testing::ServiceAnswers::wait();
  driver.settle();
}

bool BookshelfFixture::waitFor(const std::function<bool()>& condition) {
  // Passes on whether the condition came true, so callers assert it. Meant for moments when an
  // answer is held and settle() would wait for it.
  return platform::MainQueue::shared().runUntil(condition);
}

std::vector<std::string> BookshelfFixture::calls() const {
  std::vector<std::string> out;
  for (const auto& request : service.requests()) {
    // Paths are compared whole, since the recommended and search routes begin with the shelf's own
    // path. Requests for a book's detail match no branch and are left out.
    if (request.path == "/syw/v2/user/bookshelf/recommended") {
      out.push_back("recommended");
    } else if (request.path == "/syw/v2/user/bookshelf" && request.method == "GET") {
      out.push_back("page " + queryValue(request.target, "page"));
    } else if (request.path == "/syw/v2/user/bookshelf/search") {
      out.push_back("search " + queryValue(request.target, "page") + " " +
                    decoded(queryValue(request.target, "q")));
    } else if (request.method == "DELETE") {
      out.push_back("delete");
    }
  }
  return out;
}

std::vector<std::string> BookshelfFixture::bookNames() const {
  std::vector<std::string> names;
  // A book without a name gives "", so the list keeps the length and order of the shelf.
  for (const auto& book : screen->books()) names.push_back(book->bookname.value_or(""));
  return names;
}

std::string BookshelfFixture::localKey(const std::string& key, const std::string& userId) {
  // For example "1001" turns the key "list" into "list_1001", which keeps the accounts apart in
  // one table.
  return key + "_" + userId;
}

// Starts at `firstBook`: a count of 2 from 31 stores "Book 31" and "Book 32". The books go through
// the screen's own record type, so the rows have the form it reads.
void BookshelfFixture::storeLocalCopy(int count, const json& recommendation,
                                      const std::string& userId, int firstBook) {
  std::vector<std::shared_ptr<YQBookOfBookshelfModel>> list;
  for (const auto& item : books(firstBook, count)) {
    list.push_back(YQBookOfBookshelfModel::fromJSON(item));
  }
  auto& store = YQDBManager::manager();
  store.insertObject(YQDBObject(list), localKey(YQBookshelfViewController::kBookListKey, userId),
                     YQBookshelfViewController::kLocalTable);
  // A null recommendation writes no row; one stored earlier for this account would stay.
  if (!recommendation.is_null()) {
    store.insertObject(YQDBObject(YQBookOfBookshelfModel::fromJSON(recommendation)),
                       localKey(YQBookshelfViewController::kRecommendBookKey, userId),
                       YQBookshelfViewController::kLocalTable);
  }
}

std::vector<std::string> BookshelfFixture::storedBookNames(const std::string& userId) const {
  std::vector<std::string> names;
  auto rows = YQDBManager::manager()
                  .objectForKey(localKey(YQBookshelfViewController::kBookListKey, userId),
                                YQBookshelfViewController::kLocalTable)
                  .valueOrEvenIfUnknown({});
  // No row means that no copy was written for this account; otherwise the one row holds the whole
  // list.
  if (rows.empty()) return names;
  for (const auto& book : rows.front().records<YQBookOfBookshelfModel>()) {
    names.push_back(book->bookname.value_or(""));
  }
  return names;
}

std::shared_ptr<YQBookOfBookshelfModel> BookshelfFixture::storedRecommendation(
    const std::string& userId) const {
  auto rows = YQDBManager::manager()
                  .objectForKey(localKey(YQBookshelfViewController::kRecommendBookKey, userId),
                                YQBookshelfViewController::kLocalTable)
                  .valueOrEvenIfUnknown({});
  return rows.empty() ? nullptr : rows.front().record<YQBookOfBookshelfModel>();
}

json bookJson(int id, const json& changes) {
  json book = {{"shelf_id", "s" + std::to_string(id)},
               {"goods_id", std::to_string(id)},
               {"isbn_id", "978" + std::to_string(id)},
               {"bookname", "Book " + std::to_string(id)},
               {"bookshelf_img", "http://127.0.0.1:1/book.png?w=600&h=800"},
               {"is_group", 0}};
  // merge_patch() drops a key whose change is null, so tests can take a field away as well as
  // replace it.
  book.merge_patch(changes);
  return book;
}

json books(int from, int count) {
  // Starts as an array so that a count of 0 gives [] and not null; books(21, 3) gives the books
  // 21, 22 and 23.
  json list = json::array();
  for (int id = from; id < from + count; ++id) list.push_back(bookJson(id));
  return list;
}

// The page values are JSON, so a test can send them as numbers or as text, such as 2 or "-1".
json shelfPage(const json& items, const json& next, const json& total) {
  return {{"items", items}, {"next_page", next}, {"total_pages", total}};
}
