/*
 * Builds the channel title button and fits it to the channel's name. setChannel sets the text,
 * measures it with titleWidth and derives the frame and insets from that width, so it must run
 * again whenever the name changes.
 */
#include "classroom/YQChannelTitleButton.h"

#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/TextMetrics.h"
#include "records/YQChannelModel.h"

namespace {
constexpr double kTitleFontSize = 17;
}  // namespace

std::shared_ptr<platform::Button> YQChannelTitleButton::make(const std::string& arrowImage) {
  auto button = platform::Button::make(platform::ButtonType::Custom);
  button->setImage(platform::Image::named(arrowImage));
  return button;
}

double YQChannelTitleButton::titleWidth(const std::string& name) {
  if (name.empty()) return 0;
  // The same font size as the drawn title; a different one would put the arrow in the wrong place.
  const auto font = platform::Font::system(kTitleFontSize);
  const double screen = platform::Display::main().size().width;
  const auto size = platform::TextMetrics::boundingSize(name, font, screen, 1);
  return size.width;
}

void YQChannelTitleButton::setChannel(platform::Button& button,
                                      const std::shared_ptr<YQChannelModel>& channel,
                                      const platform::Color& color) {
  const auto name = channel ? YQTool::trimString(channel->channel_name) : std::nullopt;
  button.setAttributedTitle(
      name ? YQTool::attrString(*name, color, platform::Font::system(kTitleFontSize))
           : std::nullopt);
  // A name 60 wide gives a button 100 wide and a left image inset of 80. No name measures 0 and
  // leaves a button 40 wide.
  const double width = titleWidth(name.value_or(""));
  button.setFrame({0, 0, width + 40, 44});
  button.setTitleEdgeInsets({0, -20, 0, 0});
  button.setImageEdgeInsets({0, width + 20, 0, 0});
}
