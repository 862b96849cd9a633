#pragma once

#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

// A row of the age-channel drop-down: the channel's round picture and name on the drop-down's
// colour, a darker colour while selected, and a thin line at the bottom.
class YQChannelDropdownCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQChannelDropdownCell"; }

  // The default style is used whatever style is asked for.
  YQChannelDropdownCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  // The drop-down's colour, which its screen takes too.
  static inline const platform::Color kListColor = platform::Color::rgb(217, 133, 122);
  static constexpr double kPictureSize = 40;
  static constexpr double kPictureLeft = 15;

  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  void setSelected(bool selected, bool animated = false) override;
  void layoutSubviews() override;

  std::string className() const override { return "YQChannelDropdownCell"; }

 private:
  std::shared_ptr<platform::View> lineView_;
};
