/*
 * Passes a scan's ISBN or channel id to the books service and publishes the answers through the
 * two observables. Both load methods set one key and clear the other, so a request never carries
 * both.
 */
#include "bookshelf/YQScanViewModel.h"

#include "service/YQBooksApi.h"

YQScanViewModel::YQScanViewModel() : booksApi_(std::make_unique<YQBooksApi>()) {}
YQScanViewModel::~YQScanViewModel() = default;

void YQScanViewModel::loadBooksWithISBN(const std::string& isbn) {
  isbn_ = isbn;
  channelId_.reset();
  loadBooks();
}

void YQScanViewModel::loadBooksWithChannelId(const std::string& channelId) {
  isbn_.reset();
  channelId_ = channelId;
  loadBooks();
}

void YQScanViewModel::loadBooks() {
  if (!isbn_ && !channelId_) return;
  // alive_ goes away with this object, so a late answer finds the weak copy expired and returns
  // before touching this.
  std::weak_ptr<bool> alive = alive_;
  booksApi_->getBookWithISBN(isbn_, channelId_, [this, alive](bool, std::optional<Books> list) {
    if (alive.expired()) return;
    books = list.value_or(Books());
  });
}

void YQScanViewModel::addToBookshelfWithBookId(const std::optional<std::string>& goodsId) {
  if (!goodsId) return;
  std::weak_ptr<bool> alive = alive_;
  booksApi_->addToBookshelfWithBookId(*goodsId, [this, alive](bool added) {
    if (alive.expired()) return;
    addToBookshelfResult = added;
  });
}
