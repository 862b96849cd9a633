#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "service/YQApiOperation.h"
#include "service/YQApiReplies.h"

// One page of a list that the service hands out by offset: the records and the cursor of the
// following page (the "%@" text of the answer's "next"; "-1" after the last page). A page
// starts empty with the cursor "0".
template <class T>
struct YQApiPage {
  YQApiReplies::List<T> items;
  std::string next = "0";

  // The callback shape of the paged operations: the records and the next cursor.
  using Done = std::function<void(YQApiReplies::List<T>, std::string)>;

  // An answer that is a dictionary gives its "items" (empty when they do not map, a missing
  // "items" included; the error is logged) and the text of its "next" in every case; any other
  // answer gives the empty page.
  static YQApiPage ofObject(const YQApiOperation& operation, const nlohmann::json& answer) {
    YQApiPage page;
    if (!answer.is_object()) return page;
    if (auto mapped = YQApiReplies::listAt<T>(operation, answer)) page.items = std::move(*mapped);
    page.next = YQApiReplies::text(answer, "next");
    return page;
  }

  // As ofObject, but only for a dictionary whose "items" is a list: any other answer gives the
  // empty page, with the cursor "0".
  static YQApiPage ofItemsList(const YQApiOperation& operation, const nlohmann::json& answer) {
    return hasItemsList(answer) ? ofObject(operation, answer) : YQApiPage();
  }

  // As ofItemsList, for a reader that must tell an empty page from one it could not read:
  // nothing unless "items" is a list whose every entry maps.
  static std::optional<YQApiPage> ofReadableItemsList(const YQApiOperation& operation,
                                                      const nlohmann::json& answer) {
    if (!hasItemsList(answer)) return std::nullopt;
    auto mapped = YQApiReplies::listAt<T>(operation, answer);
    if (!mapped) return std::nullopt;
    YQApiPage page;
    page.items = std::move(*mapped);
    page.next = YQApiReplies::text(answer, "next");
    return page;
  }

  static bool hasItemsList(const nlohmann::json& answer) {
    return answer.is_object() && answer.contains("items") && answer["items"].is_array();
  }

  // The page's callback for the frame: hands `done` the records and the cursor.
  static std::function<void(YQApiPage)> handingTo(Done done) {
    return [done = std::move(done)](YQApiPage page) {
      done(std::move(page.items), std::move(page.next));
    };
  }
};
