#include "content/YQDetailWebViewContentCell.h"

YQDetailWebViewContentCell::YQDetailWebViewContentCell(platform::TableViewCellStyle style,
                                                       std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  contentView()->setBackgroundColor(platform::Color::white());
}
