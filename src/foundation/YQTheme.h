#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

// The application's colours: each call makes a new opaque colour.
platform::Color yq_themeColor();
platform::Color yq_btn_themeColor();
platform::Color yq_sub_themeColor();
platform::Color yq_btn_disableColor();
platform::Color yq_backgroundColor();
platform::Color yq_titleColor();
platform::Color yq_contentColor();
platform::Color yq_sub_contentColor();
platform::Color yq_lineColor();

// The application's text sizes: the regular system font at each size.
platform::Font yq_large_title();
platform::Font yq_title();
platform::Font yq_sub_title();
platform::Font yq_content();
platform::Font yq_sub_content();
platform::Font yq_username();
platform::Font yq_comment();
platform::Font yq_sub_username();
platform::Font yq_remark();
