#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The reader articles of one book (a stand-in until the bookshelf lands).
class YQArticlesOfBookViewController : public platform::ViewController {
 public:
  explicit YQArticlesOfBookViewController(std::string isbnId);
  const std::string& isbnId() const { return isbnId_; }
  std::optional<std::string> bookname;

 private:
  std::string isbnId_;
};
