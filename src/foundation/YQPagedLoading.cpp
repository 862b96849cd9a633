/*
 * Tracks a list's place between pages. next() stamps a request with the current generation, take()
 * accepts an answer while that stamp still matches, and refresh() raises the generation so that
 * older answers drop out. Once constructed, the cursor moves in take() and refresh() alone, so two
 * calls of next() before an answer ask for the same page.
 */
#include "foundation/YQPagedLoading.h"

#include <utility>

namespace {
// A page number as the service writes it; text that is no number counts as 0.
long pagedLoadingNumber(const std::string& text) {
  try {
    return std::stol(text);
  } catch (...) {
    return 0;
  }
}

const std::string kNoCursorText;
}  // namespace

YQPagedLoading::YQPagedLoading() : YQPagedLoading(Options{}) {}

YQPagedLoading::YQPagedLoading(Options options) : options_(std::move(options)) {
  if (options_.startsAtFirstPage) cursor_ = options_.firstPage;
}

const std::string& YQPagedLoading::cursorText() const { return cursor_ ? *cursor_ : kNoCursorText; }

bool YQPagedLoading::isAtEnd() const {
  if (options_.endMarker && cursor_ == options_.endMarker) return true;
  // Compared as numbers, since as text "10" would sort before "9". With last page "3", cursor "3"
  // is still asked for and "4" ends the list.
  return lastPage_ && cursor_ && pagedLoadingNumber(*cursor_) > pagedLoadingNumber(*lastPage_);
}

void YQPagedLoading::refresh() {
  ++generation_;
  cursor_ = options_.firstPage;
  // A last page from before (0, say) must not stop the first page of this refresh.
  lastPage_.reset();
  loading_ = false;
}

std::optional<YQPagedLoading::Request> YQPagedLoading::next() {
  if (isAtEnd()) return std::nullopt;
  if (options_.oneRequestAtATime && loading_) return std::nullopt;
  if (options_.latestRequestOnly) ++generation_;
  loading_ = true;
  return Request{generation_, cursor_, cursor_ == options_.firstPage};
}

YQPagedLoading::Answer YQPagedLoading::take(const Request& request, std::optional<std::string> next,
                                            std::optional<std::string> lastPage) {
  if (!isCurrent(request)) return {};
  // Read before the cursor moves on below, or a first page would look like a later one.
  const bool replaces = cursor_ == options_.firstPage;
  loading_ = false;
  if (next) cursor_ = std::move(next);
  if (lastPage) lastPage_ = std::move(lastPage);
  return {true, replaces};
}
