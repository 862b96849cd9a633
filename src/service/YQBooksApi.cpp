/*
 * Turns a book call into one request: an operation constant from the table below, the path
 * arguments, an optional JSON body and the reply handlers. The handlers give the value for a
 * failed call, the decoder for a 200 and, where a third is present, the result for another status;
 * without it the failure value serves both. Results of several parts travel as a tuple that spread
 * hands to the callback as separate arguments. No state is kept between calls, but decoders refer
 * back to the constants.
 */
#include "service/YQBooksApi.h"

#include <tuple>
#include <utility>

#include "service/YQRequest.h"

using nlohmann::json;
using Verb = YQApiOperation::Verb;
namespace replies = YQApiReplies;

namespace {
// name, verb, path, prefix, token, overlay, failure log
// clang-format off
const YQApiOperation kScanByChannel{"getBookWithISBN:orChannelId:done:", Verb::Get, "syw/%@/scan?channel_id=%@", 1, true, true};
// The first placeholder takes the version and the rest take the request's argument list in order,
// so ISBN "12" gives "syw/v2/scan?isbn=12". Both scan operations carry the name of the one method
// that chooses between them.
const YQApiOperation kScanByISBN{"getBookWithISBN:orChannelId:done:", Verb::Get, "syw/%@/scan?isbn=%@", 1, true, true};
const YQApiOperation kAddToShelf{"addToBookshelfWithBookId:done:", Verb::Post, "syw/%@/user/bookshelf", 1, true};
// The nullptr fills the failure log slot, which the other operations here leave at its default; it
// keeps a failed call out of the log.
const YQApiOperation kGoodsBooks{"getBooksWithGoodsId:done:", Verb::Get, "syw/%@/goods/%@/books", 1, true, true, nullptr};
const YQApiOperation kShelfPage{"getUserBooksOfBookshelfWithIndex:done:", Verb::Get, "syw/%@/user/bookshelf?page=%@", 1, true, true};
const YQApiOperation kRecommended{"getUserRecommendBooksOfBookshelf:", Verb::Get, "syw/%@/user/bookshelf/recommended", 1, true};
// Page comes before keyword, and the argument list must keep that order: both are strings, so a
// swap would still compile.
const YQApiOperation kShelfSearch{"getBooksOfBookshelfWithIndex:keyword:done:", Verb::Get, "syw/%@/user/bookshelf/search?page=%@&q=%@", 1, true};
const YQApiOperation kRemoveFromShelf{"removeBooksOfBookshelfWithShelfIds:done:", Verb::Delete, "syw/%@/user/bookshelf", 1, true};
const YQApiOperation kKeywordSearch{"getBooksWithKeyword:done:", Verb::Get, "syw/%@/search/books?source=%@&q=%@", 1, false};
const YQApiOperation kDetail{"getDetailOfBook:done:", Verb::Get, "syw/%@/bookshelf/books/%@", 1, true, true};
const YQApiOperation kBookCourses{"getCoursesOfBook:done:", Verb::Get, "syw/%@/bookshelf/books/%@/courses", 1, true, true};
const YQApiOperation kBookVideos{"getVideosOfBook:done:", Verb::Get, "syw/%@/bookshelf/books/%@/videos", 1, true, true};
const YQApiOperation kBookAudios{"getAudiosOfBook:done:", Verb::Get, "syw/%@/bookshelf/books/%@/audios", 1, true, true};
const YQApiOperation kBookArticles{"getArticlesOfBook:done:", Verb::Get, "syw/%@/bookshelf/books/%@/contents", 1, true, true};
// clang-format on

// The records of "items" of a dictionary; anything else, or a failed mapping, gives nothing.
template <class T>
std::function<std::optional<replies::List<T>>(const json&)> itemsOf(
    const YQApiOperation& operation) {
  // The lambda keeps a reference to the operation, so callers must pass one that outlives the
  // request, as the namespace constants do.
  return [&operation](const json& answer) -> std::optional<replies::List<T>> {
    if (!answer.is_object()) return std::nullopt;
    return replies::listAt<T>(operation, answer);
  };
}

// The records of "items" of a dictionary when they map, else an empty list.
replies::List<YQBookOfBookshelfModel> itemsOrEmpty(const YQApiOperation& operation,
                                                   const json& answer) {
  if (!answer.is_object() || !answer.contains("items")) return {};
  auto mapped = replies::listAt<YQBookOfBookshelfModel>(operation, answer);
  return mapped ? std::move(*mapped) : replies::List<YQBookOfBookshelfModel>();
}

}  // namespace

void YQBooksApi::getBookWithISBN(const Text& isbn, const Text& channelId,
                                 std::function<void(bool, Books)> done) {
  // Only an absent id counts as missing. An empty channel id is still present, passes this check
  // and wins over a real ISBN.
  if (!done || (!isbn && !channelId)) return;
  const auto& operation = channelId ? kScanByChannel : kScanByISBN;
  using Result = std::tuple<bool, Books>;
  request<Result>(operation, {channelId ? *channelId : *isbn}, std::nullopt,
                  {Result{false, std::nullopt},
                   [&operation](const json& answer) -> Result {
                     if (!answer.is_object()) return {false, std::nullopt};
                     const auto exists = answer.find("book_exists");
                     // Compared as a double, so 1 and 1.0 both count as found, while true and "1"
                     // do not, because is_number rejects booleans and strings.
                     const bool found = exists != answer.end() && exists->is_number() &&
                                        exists->get<double>() == 1;
                     // The list is read even when found is false, so the callback can get false
                     // together with books.
                     return {found, replies::listAt<YQBookOfBookshelfModel>(operation, answer)};
                   }},
                  spread(std::move(done)));
}

void YQBooksApi::addToBookshelfWithBookId(const Text& bookId, std::function<void(bool)> done) {
  if (!bookId || !done) return;
  // The id travels in the body and not in the path: "12" gives {"goods_id": "12"}.
  request<bool>(kAddToShelf, {}, json{{"goods_id", *bookId}}, yesOn200(), std::move(done));
}

void YQBooksApi::getBooksWithGoodsId(const Text& goodsId, std::function<void(Books)> done) {
  if (!goodsId || !done) return;
  request<Books>(kGoodsBooks, {*goodsId}, std::nullopt,
                 {std::nullopt,
                  [](const json& answer) -> Books {
                    // This call keeps quiet about a list that does not map.
                    if (!answer.is_object() || !answer.contains("items")) return std::nullopt;
                    // Bypassing replies::listAt is what keeps this quiet, so it should not be
                    // unified with the other list calls.
                    return YQBookOfBookshelfModel::listFromJSON(answer.at("items"));
                  }},
                 std::move(done));
}

void YQBooksApi::getUserBooksOfBookshelfWithIndex(
    const Text& index, std::function<void(Books, std::string, std::string)> done) {
  if (!done) return;
  using Result = std::tuple<Books, std::string, std::string>;
  // Result for a reply that came but holds no page. It differs from the failure value below only
  // in the list, empty against nothing, so a callback that gets no list knows the call itself
  // failed.
  const Result otherwise{replies::List<YQBookOfBookshelfModel>(), "1", "1"};
  request<Result>(kShelfPage, {index.value_or("0")}, std::nullopt,
                  {Result{std::nullopt, "1", "1"},
                   [otherwise](const json& answer) -> Result {
                     if (!answer.is_object()) return otherwise;
                     // itemsOrEmpty always returns a list, so a 200 with missing or unmappable
                     // items still reaches the callback as an empty one, beside the page texts of
                     // the answer.
                     return {itemsOrEmpty(kShelfPage, answer), replies::text(answer, "next_page"),
                             replies::text(answer, "total_pages")};
                   },
                   [otherwise](int, const json&) { return otherwise; }},
                  spread(std::move(done)));
}

void YQBooksApi::getUserRecommendBooksOfBookshelf(
    std::function<void(std::shared_ptr<YQBookOfBookshelfModel>)> done) {
  if (!done) return;
  request<std::shared_ptr<YQBookOfBookshelfModel>>(
      kRecommended, {}, std::nullopt,
      {nullptr,
       [](const json& answer) -> std::shared_ptr<YQBookOfBookshelfModel> {
         // No recommendation (absent or null) is no book, not a mapping error.
         if (!answer.is_object() || !answer.contains("recommendation") ||
             answer.at("recommendation").is_null()) {
           return nullptr;
         }
         return replies::recordAt<YQBookOfBookshelfModel>(kRecommended, answer, "recommendation");
       }},
      std::move(done));
}

void YQBooksApi::getBooksOfBookshelfWithIndex(
    const Text& index, const Text& keyword,
    std::function<void(List<YQBookOfBookshelfModel>, std::string)> done) {
  if (!keyword || !done) return;
  using Result = std::tuple<List<YQBookOfBookshelfModel>, std::string>;
  // No handler for other statuses, so they end like a failure. Unlike with the plain shelf page,
  // the list alone does not tell a failed call from a search without matches.
  request<Result>(
      kShelfSearch, {index.value_or("0"), *keyword}, std::nullopt,
      {Result{List<YQBookOfBookshelfModel>(), "0"},
       [](const json& answer) -> Result {
         if (!answer.is_object()) return {List<YQBookOfBookshelfModel>(), "0"};
         return {itemsOrEmpty(kShelfSearch, answer), replies::text(answer, "next_page")};
       }},
      spread(std::move(done)));
}

void YQBooksApi::removeBooksOfBookshelfWithShelfIds(
    const std::optional<std::vector<std::string>>& shelfIds, std::function<void(bool)> done) {
  if (!shelfIds || !done) return;
  // Only an absent list stops the call. An empty one is sent as {"shelf_ids": []}.
  request<bool>(kRemoveFromShelf, {}, json{{"shelf_ids", *shelfIds}}, yesOn200(), std::move(done));
}

void YQBooksApi::getBooksWithKeyword(const Text& keyword, std::function<void(json)> done) {
  if (!keyword || !done) return;
  // The client type fills "source" and the keyword "q". The decoder hands on the raw JSON array
  // without mapping it to records; an answer of another kind becomes null, the same as a failure.
  request<json>(kKeywordSearch, {YQRequest::kClientType, *keyword}, std::nullopt,
                {nullptr, [](const json& answer) { return answer.is_array() ? answer : json(); }},
                std::move(done));
}

void YQBooksApi::getDetailOfBook(
    const Text& isbnId, std::function<void(std::shared_ptr<YQBookOfBookshelfModel>)> done) {
  request<std::shared_ptr<YQBookOfBookshelfModel>>(
      kDetail, {orNull(isbnId)}, std::nullopt,
      {nullptr,
       [](const json& answer) -> std::shared_ptr<YQBookOfBookshelfModel> {
         if (!answer.is_object()) return nullptr;
         return replies::record<YQBookOfBookshelfModel>(kDetail, answer);
       }},
      std::move(done));
}

void YQBooksApi::getCoursesOfBook(const Text& isbnId,
                                  std::function<void(OptionalList<YQOfferCourseModel>)> done) {
  request<OptionalList<YQOfferCourseModel>>(
      kBookCourses, {orNull(isbnId)}, std::nullopt,
      {std::nullopt, itemsOf<YQOfferCourseModel>(kBookCourses)}, std::move(done));
}

void YQBooksApi::getVideosOfBook(const Text& isbnId,
                                 std::function<void(OptionalList<YQCourseResourceModel>)> done) {
  getMediasWithRequest(kBookVideos, orNull(isbnId), std::move(done));
}

void YQBooksApi::getAudiosOfBook(const Text& isbnId,
                                 std::function<void(OptionalList<YQCourseResourceModel>)> done) {
  getMediasWithRequest(kBookAudios, orNull(isbnId), std::move(done));
}

void YQBooksApi::getMediasWithRequest(
    const YQApiOperation& operation, const std::string& isbnId,
    std::function<void(OptionalList<YQCourseResourceModel>)> done) {
  // The operation is used twice, to build the request and, by reference, inside the decoder, so it
  // must be a lasting constant and never a local.
  request<OptionalList<YQCourseResourceModel>>(
      operation, {isbnId}, std::nullopt, {std::nullopt, itemsOf<YQCourseResourceModel>(operation)},
      std::move(done));
}

void YQBooksApi::getArticlesOfBook(const Text& isbnId,
                                   std::function<void(OptionalList<YQArticleOfBookModel>)> done) {
  // The path of this operation ends in "contents", though the records are articles; the list still
  // comes under "items".
  request<OptionalList<YQArticleOfBookModel>>(
      kBookArticles, {orNull(isbnId)}, std::nullopt,
      {std::nullopt, itemsOf<YQArticleOfBookModel>(kBookArticles)}, std::move(done));
}
