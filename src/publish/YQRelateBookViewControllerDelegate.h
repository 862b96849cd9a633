#pragma once

#include <nlohmann/json.hpp>

class YQRelateBookViewController;

// Told the book the person chose in the related-book picker.
class YQRelateBookViewControllerDelegate {
 public:
  virtual ~YQRelateBookViewControllerDelegate() = default;
  // `book`: one element of the search answer ("bookname", "isbn_id", …).
  virtual void relateBookViewController(YQRelateBookViewController& picker,
                                        const nlohmann::json& book) = 0;
};
