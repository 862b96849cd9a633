/*
 * Pins the colours and fonts of the theme, using tables that pair each getter with the value it
 * must return.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/YQTheme.h"

TEST(YQThemeTest, Colours) {
  const std::vector<std::pair<std::function<platform::Color()>, std::string>> cases = {
      {yq_themeColor, "#E94D4D"},      {yq_btn_themeColor, "#FF7070"},
      {yq_sub_themeColor, "#FF7070"},  {yq_btn_disableColor, "#FF9999"},
      {yq_backgroundColor, "#F5F5F5"}, {yq_titleColor, "#1A1A1A"},
      {yq_contentColor, "#3E3E3E"},    {yq_sub_contentColor, "#808080"},
      {yq_lineColor, "#D4D4D4"},
  };
  for (const auto& [colour, hex] : cases) {
    EXPECT_EQ(colour().hex(), hex);
    EXPECT_EQ(colour().alpha, 1.0);
  }
  EXPECT_EQ(yq_sub_themeColor(), yq_btn_themeColor());
  // The channels run from 0 to 1, as alpha does: E9 in hexadecimal is 233, so the red of #E94D4D
  // is 233 / 255.
  EXPECT_DOUBLE_EQ(yq_themeColor().red, 233.0 / 255);
}

TEST(YQThemeTest, Fonts) {
  const std::vector<std::pair<std::function<platform::Font()>, double>> cases = {
      {yq_large_title, 18}, {yq_title, 17},        {yq_sub_title, 16},
      {yq_content, 15},     {yq_sub_content, 14},  {yq_username, 14},
      {yq_comment, 13},     {yq_sub_username, 12}, {yq_remark, 11},
  };
  // Each style must equal the plain system font of its size. Two styles may share a size, as
  // yq_sub_content and yq_username do with 14.
  for (const auto& [font, size] : cases) {
    EXPECT_EQ(font(), platform::Font::system(size));
    EXPECT_TRUE(font().isSystem());
    EXPECT_EQ(font().weight(), platform::FontWeight::Regular);
  }
}
