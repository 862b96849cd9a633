#include "bookshelf/YQScanViewModel.h"

namespace {
YQScanViewModel::Lookup& lookup() {
  static YQScanViewModel::Lookup current;
  return current;
}
}  // namespace

YQScanViewModel::YQScanViewModel() = default;

void YQScanViewModel::setLookup(Lookup replacement) { lookup() = std::move(replacement); }

void YQScanViewModel::loadBooksWithISBN(const std::string& isbn) {
  isbn_ = isbn;
  channelId_.reset();
  load();
}

void YQScanViewModel::loadBooksWithChannelId(const std::string& channelId) {
  isbn_.reset();
  channelId_ = channelId;
  load();
}

void YQScanViewModel::load() {
  if (!isbn_ && !channelId_) return;
  if (!lookup()) return;
  std::weak_ptr<bool> alive = alive_;
  lookup()(isbn_, channelId_, [this, alive](const Books& list) {
    if (alive.expired()) return;
    books = list;
  });
}
