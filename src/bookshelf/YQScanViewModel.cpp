#include "bookshelf/YQScanViewModel.h"

#include "service/YQBooksApi.h"

YQScanViewModel::YQScanViewModel() : booksApi_(std::make_unique<YQBooksApi>()) {}
YQScanViewModel::~YQScanViewModel() = default;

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
  std::weak_ptr<bool> alive = alive_;
  booksApi_->getBookWithISBN(isbn_, channelId_, [this, alive](bool, std::optional<Books> list) {
    if (alive.expired()) return;
    books = list.value_or(Books());
  });
}
