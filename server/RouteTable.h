#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/Route.h"

namespace sywservice {

// The service's operations as rows, and the lookup of the row a request's verb and path name.
class RouteTable {
 public:
  explicit RouteTable(std::vector<Route> routes);

  struct Match {
    const Route* route;
    std::map<std::string, std::string> values;  // the ":name" segments, unescaped
  };
  std::optional<Match> find(const std::string& verb, const std::string& path) const;
  const std::vector<Route>& routes() const { return routes_; }

  // Every row of the service (the per-area tables together).
  static RouteTable all();

 private:
  std::vector<Route> routes_;
};

}  // namespace sywservice
