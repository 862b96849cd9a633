/*
 * Finds the handler row for a request by comparing paths segment by segment. all() joins the
 * per-area tables, the constructor refuses a verb and path given twice, and find() picks the
 * fitting row with the most literal segments. A Match points into routes_, so it is usable only
 * while the table lives.
 */
#include "server/RouteTable.h"

#include <stdexcept>

#include "server/routes/RouteTables.h"

namespace sywservice {

namespace {
// Empty segments are dropped, so "/a//b/" and "/a/b" both give "a" and "b".
std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= path.size()) {
    auto slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) out.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return out;
}
}  // namespace

RouteTable::RouteTable(std::vector<Route> routes) : routes_(std::move(routes)) {
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (routes_[i].verb == routes_[j].verb && routes_[i].path == routes_[j].path) {
        throw std::logic_error("route written twice: " + routes_[i].verb + " " + routes_[i].path);
      }
    }
  }
}

std::optional<RouteTable::Match> RouteTable::find(const std::string& verb,
                                                  const std::string& path) const {
  const auto asked = segments(path);
  // A literal segment beats a ":name" one ("/messages/unread/number" over "/messages/:id").
  std::optional<Match> best;
  // Starts below zero so that a row made only of ":name" segments, with 0 literals, can still win.
  int bestLiterals = -1;
  for (const auto& route : routes_) {
    if (route.verb != verb) continue;
    const auto pattern = segments(route.path);
    if (pattern.size() != asked.size()) continue;
    Match match{&route, {}};
    int literals = 0;
    bool fits = true;
    for (std::size_t i = 0; i < pattern.size() && fits; ++i) {
      if (pattern[i].starts_with(':')) {
        // The key loses its colon: ":id" against "7" stores "7" under "id".
        match.values[pattern[i].substr(1)] = asked[i];
      } else if (pattern[i] == asked[i]) {
        ++literals;
      } else {
        fits = false;
      }
    }
    // Strictly greater, so among rows with equally many literals the earlier one stays.
    if (fits && literals > bestLiterals) {
      best = std::move(match);
      bestLiterals = literals;
    }
  }
  return best;
}

RouteTable RouteTable::all() {
  std::vector<Route> rows;
  for (auto* table : {&accountRoutes, &babyRoutes, &classroomRoutes, &contentRoutes,
                      &communityRoutes, &bookRoutes, &commonRoutes, &storageRoutes}) {
    auto part = table();
    rows.insert(rows.end(), std::make_move_iterator(part.begin()),
                std::make_move_iterator(part.end()));
  }
  return RouteTable(std::move(rows));
}

}  // namespace sywservice
