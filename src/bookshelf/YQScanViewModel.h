#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "records/YQBookOfBookshelfModel.h"

class YQBooksApi;

// Looks up the books behind a scanned ISBN or channel and adds a goods to the bookshelf. Both
// results are observable: every answer assigns them (a failed lookup gives no books), so
// observers hear each one, equal or not.
class YQScanViewModel {
 public:
  using Books = std::vector<std::shared_ptr<YQBookOfBookshelfModel>>;

  YQScanViewModel();
  ~YQScanViewModel();
  void loadBooksWithISBN(const std::string& isbn);
  void loadBooksWithChannelId(const std::string& channelId);
  // Adds that goods (a book or a whole group) to the bookshelf; no id sends nothing.
  void addToBookshelfWithBookId(const std::optional<std::string>& goodsId);

  const std::optional<std::string>& isbn() const { return isbn_; }
  const std::optional<std::string>& channelId() const { return channelId_; }

  platform::Observable<Books> books;
  platform::Observable<bool> addToBookshelfResult{false};

 private:
  void loadBooks();

  std::unique_ptr<YQBooksApi> booksApi_;
  std::optional<std::string> isbn_;
  std::optional<std::string> channelId_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
