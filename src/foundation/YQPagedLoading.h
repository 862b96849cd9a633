#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How one list the service hands out page by page is loaded: the cursor of the page to ask for
// next (the service's "next" of the last page taken, "-1" when no page follows), and which
// answers still count. A refresh goes back to the first page and makes every answer to a request
// sent before it stale, so that pages of the old list never mix into the new one. What the list
// holds, and what its screen shows or stops, stays with the screen.
class YQPagedLoading {
 public:
  static constexpr const char* kEnd = "-1";

  struct Options {
    // The first page's cursor: an offset "0", or a page number "1".
    std::string firstPage = "0";
    // Whether the cursor is the first page before the first refresh; else it is nothing until
    // then (a list that shows a stored copy first, and asks the service with nothing).
    bool startsAtFirstPage = true;
    // The cursor after which no page follows; nothing: every cursor is asked for, the end too.
    std::optional<std::string> endMarker = std::string(kEnd);
    // Every request, not only a refresh, makes the answers to earlier ones stale: for a list
    // whose choice (a child, say) may change between two requests.
    bool latestRequestOnly = false;
    // While a request is under way no other is sent: a second request for the same cursor would
    // repeat its rows.
    bool oneRequestAtATime = false;
  };

  // One request for a page: the generation it belongs to and the cursor it asks with.
  struct Request {
    std::uint64_t generation = 0;
    std::optional<std::string> cursor;
    // It asks for the first page.
    bool firstPage = false;
  };

  // What an answer means for the list.
  struct Answer {
    // False: the answer is stale (sent before the latest refresh) and changes nothing.
    bool current = false;
    // The cursor stood at the first page: the page replaces the list instead of extending it.
    bool replaces = false;
  };

  YQPagedLoading();
  explicit YQPagedLoading(Options options);

  const std::optional<std::string>& cursor() const { return cursor_; }
  // The cursor as text; for lists that start at the first page, it always has one.
  const std::string& cursorText() const;
  // The last page number the service told, since the latest refresh.
  const std::optional<std::string>& lastPage() const { return lastPage_; }
  std::uint64_t generation() const { return generation_; }
  bool isLoading() const { return loading_; }
  // No page follows: the cursor is the end marker, or it has passed the last page.
  bool isAtEnd() const;
  bool isCurrent(const Request& request) const { return request.generation == generation_; }

  // Back to the first page; earlier requests' answers become stale and none counts as under way.
  void refresh();
  // The request for the page at the cursor, counted as under way; nothing at the end, or while
  // another is under way when only one at a time is allowed.
  std::optional<Request> next();
  // Takes the answer to `request`. A current one ends the request under way and moves the cursor
  // to `next`; without `next` (a failed or empty answer, on lists that keep their place) the
  // cursor stays. `lastPage`, where the service tells it, is the last page number: the cursor
  // past it ends the list.
  Answer take(const Request& request, std::optional<std::string> next,
              std::optional<std::string> lastPage = std::nullopt);
  // Takes the answer to `request` into `list`: a current page replaces the list where the cursor
  // stood at the first page (a refresh) and extends it otherwise (a load-more); a stale one
  // changes nothing. Whether the answer was current.
  template <class Record>
  bool takeInto(std::vector<Record>& list, const Request& request, std::vector<Record> page,
                std::optional<std::string> next) {
    const auto answer = take(request, std::move(next));
    if (!answer.current) return false;
    if (answer.replaces) list.clear();
    for (auto& record : page) list.push_back(std::move(record));
    return true;
  }

 private:
  Options options_;
  std::optional<std::string> cursor_;
  std::optional<std::string> lastPage_;
  std::uint64_t generation_ = 0;
  bool loading_ = false;
};
