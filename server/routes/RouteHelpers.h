#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sywservice {

class Call;

// Small tools the route tables share.
namespace routes {

using nlohmann::json;

constexpr long long kPageSize = 10;

// One page from an offset: {"items": ..., "next": the next offset as text, "-1" at the end}.
json offsetPage(const std::vector<json>& items, long long offset, long long size = kPageSize);
// One page by number from 1: {"items", "next_page" ("-1" at the end), "total_pages"}.
json numberedPage(const std::vector<json>& items, long long page, long long size = kPageSize);

// A key of a document as text ("" when missing; numbers in decimal).
std::string textOf(const json& document, const std::string& key);
// The document of a kind and id, or a 404 "NotFound" refusal.
json required(Call& call, const std::string& kind, const std::string& id, const std::string& what);
// A child of the signed-in user, or a 404 "NotFound" refusal.
json ownBaby(Call& call, const std::string& babyId);
// The signed-in user's selected child ("" when there is none).
std::string selectedBabyId(Call& call);

// The time now: "yyyy-MM-dd HH:mm:ss" (UTC), and seconds since 1970.
std::string nowText();
long long nowSeconds();

}  // namespace routes
}  // namespace sywservice
