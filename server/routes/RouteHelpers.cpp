/*
 * Cuts lists into answer pages, reads JSON fields as text, fetches records or refuses, and formats
 * the clock. Record lookups go through the call's store, and ownership tests compare ids through
 * textOf, so an id stored as a number matches its decimal text. Nothing is kept between calls.
 */
#include "server/routes/RouteHelpers.h"

#include <chrono>
#include <ctime>

#include "server/Call.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"

namespace sywservice::routes {

json offsetPage(const std::vector<json>& items, long long offset, long long size) {
  json page = json::array();
  const auto count = static_cast<long long>(items.size());
  for (long long i = offset; i < count && i < offset + size; ++i) {
    page.push_back(items[static_cast<std::size_t>(i)]);
  }
  // With 25 items and size 10, offset 10 gives "20" as next, and offset 20 gives the last five and
  // "-1".
  const bool more = offset + size < count;
  return {{"items", page}, {"next", more ? std::to_string(offset + size) : "-1"}};
}

json numberedPage(const std::vector<json>& items, long long page, long long size) {
  if (page < 1) page = 1;
  const auto count = static_cast<long long>(items.size());
  // Rounds up: 21 items at 10 a page give (21 + 9) / 10 = 3. An empty list still counts as one
  // page.
  const long long total = count == 0 ? 1 : (count + size - 1) / size;
  json list = json::array();
  for (long long i = (page - 1) * size; i < count && i < page * size; ++i) {
    list.push_back(items[static_cast<std::size_t>(i)]);
  }
  return {{"items", list},
          {"next_page", page < total ? std::to_string(page + 1) : "-1"},
          {"total_pages", std::to_string(total)}};
}

std::string textOf(const json& document, const std::string& key) {
  if (!document.is_object() || !document.contains(key)) return "";
  const json& value = document[key];
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}

json required(Call& call, const std::string& kind, const std::string& id, const std::string& what) {
  auto document = call.store().get(kind, id);
  if (!document) throw ServiceError::notFound(what + " " + id);
  return *document;
}

json ownBaby(Call& call, const std::string& babyId) {
  auto baby = call.store().get("baby", babyId);
  if (!baby || textOf(*baby, "user_id") != call.userId()) {
    throw ServiceError::notFound("child " + babyId);
  }
  return *baby;
}

std::string selectedBabyId(Call& call) {
  const auto babies = call.store().list(
      "baby", [&](const json& baby) { return textOf(baby, "user_id") == call.userId(); });
  // The first child marked as selected wins; without one, the first in the list stands in.
  for (const auto& baby : babies) {
    if (textOf(baby, "is_selected") == "1") return textOf(baby, "baby_id");
  }
  return babies.empty() ? "" : textOf(babies.front(), "baby_id");
}

std::string nowText() {
  const std::time_t now = std::time(nullptr);
  // gmtime_r fills this local struct, so calls on several threads do not share a buffer as with
  // gmtime.
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

long long nowSeconds() { return static_cast<long long>(std::time(nullptr)); }

}  // namespace sywservice::routes
