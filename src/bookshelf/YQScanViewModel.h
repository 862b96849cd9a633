#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "records/YQBookOfBookshelfModel.h"

// A book lookup by ISBN or by channel; `books` is set on every answer.
class YQScanViewModel {
 public:
  using Books = std::vector<std::shared_ptr<YQBookOfBookshelfModel>>;
  // Asks the service for the books of an ISBN or a channel (the channel wins when both are
  // set) and hands the list on.
  using Lookup = std::function<void(const std::optional<std::string>& isbn,
                                    const std::optional<std::string>& channelId,
                                    std::function<void(const Books&)> done)>;

  YQScanViewModel();
  void loadBooksWithISBN(const std::string& isbn);
  void loadBooksWithChannelId(const std::string& channelId);

  platform::Observable<Books> books;

  // The book service call stands behind this until the books API lands; tests script it.
  static void setLookup(Lookup lookup);

 private:
  void load();

  std::optional<std::string> isbn_;
  std::optional<std::string> channelId_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
