#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "records/YQBookOfBookshelfModel.h"

class YQBooksApi;

// A book lookup by ISBN or by channel through the book service call; `books` is set on every
// answer.
class YQScanViewModel {
 public:
  using Books = std::vector<std::shared_ptr<YQBookOfBookshelfModel>>;

  YQScanViewModel();
  ~YQScanViewModel();
  void loadBooksWithISBN(const std::string& isbn);
  void loadBooksWithChannelId(const std::string& channelId);

  platform::Observable<Books> books;

 private:
  void load();

  std::unique_ptr<YQBooksApi> booksApi_;
  std::optional<std::string> isbn_;
  std::optional<std::string> channelId_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
