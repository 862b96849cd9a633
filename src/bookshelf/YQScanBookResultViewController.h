#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"
#include "records/YQBookOfBookshelfModel.h"

// The result of a book lookup by ISBN or channel (a stand-in until the bookshelf lands).
class YQScanBookResultViewController : public platform::ViewController {
 public:
  YQScanBookResultViewController();
  std::vector<std::shared_ptr<YQBookOfBookshelfModel>> books;
  int scanType = 0;  // 0 by ISBN, 1 by channel
  std::optional<std::string> resultId;
};
