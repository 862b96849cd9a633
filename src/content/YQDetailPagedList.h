#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"

// A list the service hands out page by page: the rows and their paged loading. The cursor is
// nothing until the first restart (a request then asks for "0"), "0" after it, then the
// service's next, "-1" when no page follows. A page that answers a request for "0" replaces the
// rows, any other is appended; an answer to a request sent before the latest restart is stale
// and changes nothing.
template <class T>
struct YQDetailPagedList {
  std::vector<std::shared_ptr<T>> items;
  YQPagedLoading pages{{.startsAtFirstPage = false}};

  bool isComplete() const { return pages.isAtEnd(); }
  void restart() { pages.refresh(); }
  // The request for the next page (nothing once complete); it asks with its cursor, "0" for
  // nothing.
  std::optional<YQPagedLoading::Request> next() { return pages.next(); }
  // Takes the page answering `request`; false when the answer is stale.
  bool apply(const YQPagedLoading::Request& request, std::vector<std::shared_ptr<T>> page,
             std::string next) {
    return pages.takeInto(items, request, std::move(page), std::move(next));
  }
};
