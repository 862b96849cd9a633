#include "bookshelf/YQArticlesOfBookViewController.h"

YQArticlesOfBookViewController::YQArticlesOfBookViewController(std::string isbnId)
    : isbnId_(std::move(isbnId)) {
  setTitle("读者文章");
}
