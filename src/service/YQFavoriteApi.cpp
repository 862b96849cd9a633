/*
 * Turns each favourites action into one request: a constant operation gives the verb and path, and
 * the method adds path values, a JSON body and a rule for reading the answer. The base class's
 * request() does the sending. The path values passed are one fewer than the path's placeholders,
 * because the first placeholder is not filled from here.
 */
#include "service/YQFavoriteApi.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;
// clang-format off
const YQApiOperation kFavoriteAdd{"addFavoriteWithContentId:done:", Verb::Put, "syw/%@/user/collections", 1, true};
const YQApiOperation kFavoriteDelete{"deleteFavoriteWithContentId:done:", Verb::Delete, "syw/%@/user/collections", 1, true};
const YQApiOperation kDeleteBatch{"deleteFavoriteWithIds:done:", Verb::Delete, "syw/%@/user/collections/batch", 1, true};
const YQApiOperation kFavorites{"getFavoritesWithIndex:done:", Verb::Get, "syw/%@/user/collections?offset=%@", 1, true};
// clang-format on
}  // namespace

void YQFavoriteApi::addFavoriteWithContentId(const std::optional<std::string>& contentId,
                                             std::function<void(bool)> done) {
  if (!contentId || !done) return;
  // The leading false is the result when the decoder is not reached. The decoder then asks for a
  // JSON object, so a 200 that carries an array or no body still gives false, unlike the two
  // deletes.
  request<bool>(kFavoriteAdd, {}, json{{"content_id", *contentId}},
                {false, [](const json& answer) { return answer.is_object(); }}, std::move(done));
}

void YQFavoriteApi::deleteFavoriteWithContentId(const std::optional<std::string>& contentId,
                                                std::function<void(bool)> done) {
  if (!contentId || !done) return;
  request<bool>(kFavoriteDelete, {}, json{{"content_id", *contentId}}, yesOn200(), std::move(done));
}

void YQFavoriteApi::deleteFavoriteWithIds(
    const std::optional<std::vector<std::string>>& collectionIds, std::function<void(bool)> done) {
  if (!collectionIds || !done) return;
  request<bool>(kDeleteBatch, {}, json{{"collection_ids", *collectionIds}}, yesOn200(),
                std::move(done));
}

void YQFavoriteApi::getFavoritesWithIndex(const std::optional<std::string>& offset,
                                          Favorites::Done done) {
  if (!done) return;
  // A missing offset becomes "0", so the query ends in offset=0. The empty page is the fallback
  // result, and handingTo adapts the caller's callback to take a whole page.
  request<Favorites>(
      kFavorites, {offset.value_or("0")}, std::nullopt,
      {Favorites(), [](const json& answer) { return Favorites::ofObject(kFavorites, answer); }},
      Favorites::handingTo(std::move(done)));
}
