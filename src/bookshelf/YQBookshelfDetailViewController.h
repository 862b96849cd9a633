#pragma once

#include <memory>

#include "platform/ui/ViewController.h"
#include "records/YQBookOfBookshelfModel.h"

// The detail of one book (a stand-in that shows its title until the book pages land).
class YQBookshelfDetailViewController : public platform::ViewController {
 public:
  explicit YQBookshelfDetailViewController(std::shared_ptr<YQBookOfBookshelfModel> book);
  const std::shared_ptr<YQBookOfBookshelfModel>& book() const { return book_; }

 private:
  std::shared_ptr<YQBookOfBookshelfModel> book_;
};
