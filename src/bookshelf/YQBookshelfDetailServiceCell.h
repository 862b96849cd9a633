/*
 * Declares a collection cell that keeps the icon and title it was given next to the two views
 * showing them. The setters update both sides together, so content should be changed through them
 * and not through the views.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// One service tile of a book's detail: the service's icon over its title.
class YQBookshelfDetailServiceCell : public platform::CollectionViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBookshelfDetailServiceCell"; }
  std::string className() const override { return reuseIdentifier(); }

  YQBookshelfDetailServiceCell();

  const platform::ImagePtr& iconImage() const { return iconImage_; }
  void setIconImage(platform::ImagePtr image);
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);

  const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

 private:
  // Kept here because its own size drives the layout; null means no icon.
  platform::ImagePtr iconImage_;
  // The title as it was given; the label cannot tell a missing one from an empty one.
  std::optional<std::string> title_;
  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::Label> titleLabel_;
};
