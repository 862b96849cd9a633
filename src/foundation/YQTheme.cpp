/*
 * Builds each colour and font from constants on every call, so callers share no object and a new
 * number here reaches them at their next call.
 */
#include "foundation/YQTheme.h"

using platform::Color;
using platform::Font;

Color yq_themeColor() { return Color::rgb(233, 77, 77); }
Color yq_btn_themeColor() { return Color::rgb(255, 112, 112); }
// Equal to yq_btn_themeColor() but written out separately, so changing one leaves the other as it
// is.
Color yq_sub_themeColor() { return Color::rgb(255, 112, 112); }
Color yq_btn_disableColor() { return Color::rgb(255, 153, 153); }
Color yq_backgroundColor() { return Color::rgb(245, 245, 245); }
Color yq_titleColor() { return Color::rgb(26, 26, 26); }
Color yq_contentColor() { return Color::rgb(62, 62, 62); }
Color yq_sub_contentColor() { return Color::rgb(128, 128, 128); }
Color yq_lineColor() { return Color::rgb(212, 212, 212); }

Font yq_large_title() { return Font::system(18); }
Font yq_title() { return Font::system(17); }
Font yq_sub_title() { return Font::system(16); }
Font yq_content() { return Font::system(15); }
Font yq_sub_content() { return Font::system(14); }
// Has the size of yq_sub_content() without being tied to it.
Font yq_username() { return Font::system(14); }
Font yq_comment() { return Font::system(13); }
Font yq_sub_username() { return Font::system(12); }
Font yq_remark() { return Font::system(11); }
