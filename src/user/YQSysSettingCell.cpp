/*
 * Sets the row's fonts, colours and arrow; the fixed Value1 style supplies the detail label that
 * the body uses unchecked, so changing that style needs care here.
 */
#include "user/YQSysSettingCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Label.h"

YQSysSettingCell::YQSysSettingCell(platform::TableViewCellStyle, std::string identifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Value1, std::move(identifier)) {
  textLabel()->setFont(platform::Font::system(16));
  textLabel()->setTextColor(yq_titleColor());
  detailTextLabel()->setFont(platform::Font::system(14));
  detailTextLabel()->setTextColor(yq_contentColor());
  setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
}
