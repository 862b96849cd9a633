#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/YQFavoriteModel.h"
#include "service/YQApiPage.h"
#include "service/YQBaseApi.h"

// The user's favourites ("collections" in the service's words): add and remove one content,
// remove several at once, and page through them. Every call sends the token; a missing
// required argument sends nothing and calls nothing back.
class YQFavoriteApi : public YQBaseApi {
 public:
  using Favorites = YQApiPage<YQFavoriteModel>;

  // PUT {"content_id"}: true only after a 200 whose answer is a dictionary.
  void addFavoriteWithContentId(const std::optional<std::string>& contentId,
                                std::function<void(bool)> done);
  // DELETE {"content_id"}: true after any 200, an empty one included.
  void deleteFavoriteWithContentId(const std::optional<std::string>& contentId,
                                   std::function<void(bool)> done);
  // DELETE {"collection_ids": ids} of the batch: true after any 200.
  void deleteFavoriteWithIds(const std::optional<std::vector<std::string>>& collectionIds,
                             std::function<void(bool)> done);
  // One page of favourites from `offset` (none: "0"); (empty, "0") unless a 200.
  void getFavoritesWithIndex(const std::optional<std::string>& offset, Favorites::Done done);
};
