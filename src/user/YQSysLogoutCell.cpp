/*
 * Styles only the title label and leaves the detail label alone; the style argument goes unused,
 * while the identifier passes to the base class.
 */
#include "user/YQSysLogoutCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Label.h"

YQSysLogoutCell::YQSysLogoutCell(platform::TableViewCellStyle, std::string identifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(identifier)) {
  textLabel()->setFont(platform::Font::system(16));
  textLabel()->setTextColor(yq_themeColor());
  textLabel()->setTextAlignment(platform::TextAlignment::Center);
}
