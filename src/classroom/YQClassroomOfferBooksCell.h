#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform {
class ImageView;
}

// A book-list item of the channel classroom: its cover stretched over the whole item.
class YQClassroomOfferBooksCell : public platform::CollectionViewCell {
 public:
  static std::string reuseIdentifier() { return "YQClassroomOfferBooksCell"; }

  YQClassroomOfferBooksCell();

  void updateWithCoverUrl(const std::optional<std::string>& url);
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  std::string className() const override { return "YQClassroomOfferBooksCell"; }

 private:
  std::shared_ptr<platform::ImageView> coverView_;
};
