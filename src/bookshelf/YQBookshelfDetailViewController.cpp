#include "bookshelf/YQBookshelfDetailViewController.h"

YQBookshelfDetailViewController::YQBookshelfDetailViewController(
    std::shared_ptr<YQBookOfBookshelfModel> book)
    : book_(std::move(book)) {
  setTitle("绘本详情");
}
