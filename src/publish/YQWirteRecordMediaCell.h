#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// A plain cover-and-duration row without text; the composer registers it but shows it in no
// row.
class YQWirteRecordMediaCell : public platform::TableViewCell {
 public:
  YQWirteRecordMediaCell();
  static std::string reuseIdentifier() { return "YQWirteRecordMediaCell"; }
  static bool requiresConstraintBasedLayout() { return true; }

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::string& mediaDuration() const { return mediaDuration_; }
  void setMediaDuration(const std::string& text);

  std::string className() const override { return reuseIdentifier(); }

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::string mediaDuration_;
};
