#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/ImageView.h"

// The shelf under a row of books: the shelf picture pinned to the top and both sides at its
// own height, so it may reach below the strip the layout gives it.
class YQBookshelfView : public platform::CollectionReusableView {
 public:
  static std::string kind() { return "YQBookshelfView"; }

  YQBookshelfView();
  const std::shared_ptr<platform::ImageView>& shelfView() const { return shelfView_; }
  void updateConstraints() override;

 private:
  std::shared_ptr<platform::ImageView> shelfView_;
};
