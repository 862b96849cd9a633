// Whether a person can read a control: its title, icon or text against what lies right under
// it (its own fill, its border's page), besides the control against the page.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/driver/ControlContrast.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace controlcontrast {

const Color kPage = Color::rgb(240, 240, 240);
const Color kRed = Color::rgb(224, 64, 64);

struct Look {
  const char* name;
  std::optional<Color> fill;
  std::optional<Color> border;
  Color title;
  bool seen;
};

void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }

class ControlContrastTest : public ::testing::TestWithParam<Look> {
 protected:
  testing::TestHome home;
  ScreenDriver driver;  // made first: it starts from a clean screen
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
};

TEST_P(ControlContrastTest, ATitleIsJudgedAgainstWhatLiesRightUnderIt) {
  const Look& look = GetParam();
  screen->view()->setBackgroundColor(kPage);
  auto button = std::make_shared<Button>();
  button->setFrame({60, 200, 200, 44});
  button->setTitle("注册");
  button->setTitleColor(look.title);
  if (look.fill) button->setBackgroundColor(*look.fill);
  if (look.border) {
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(*look.border);
  }
  screen->view()->addSubview(button);
  testing::ShownScreen shown{screen};

  const auto unseen = ControlContrast::unseenControls();
  if (look.seen) {
    EXPECT_TRUE(unseen.empty()) << unseen.front();
  } else {
    ASSERT_EQ(unseen.size(), 1u);
    EXPECT_NE(unseen.front().find("注册"), std::string::npos) << unseen.front();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ControlContrastTest,
    ::testing::Values(
        Look{"WhiteOnRed", kRed, std::nullopt, Color::white(), true},
        Look{"DarkInABorder", std::nullopt, Color::black(), Color::black(), true},
        // The fill stands out from the page; the title in almost the fill's colour does not.
        Look{"NearItsFill", kRed, std::nullopt, Color::rgb(232, 80, 80), false},
        Look{"ItsFillsColour", kRed, std::nullopt, kRed, false},
        // The border stands out from the page; the title in the page's colour cannot be read.
        Look{"PageColourInADarkBorder", std::nullopt, Color::black(), kPage, false},
        Look{"PageColourOnAFillOfThePage", kPage, Color::black(), kPage, false},
        Look{"PageColourAlone", std::nullopt, std::nullopt, kPage, false}),
    [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// An icon is ink too, each part judged on its own: a large dark icon beside a one-letter
// title in almost its fill's colour made the title pass, since the two were judged together.
struct IconLook {
  const char* name;
  Color icon;
  Color title;
  const char* unseenPart;  // nothing: seen
};

void PrintTo(const IconLook& look, std::ostream* out) { *out << look.name; }

class ControlContrastIconTest : public ::testing::TestWithParam<IconLook> {
 protected:
  testing::TestHome home;
  ScreenDriver driver;
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
};

TEST_P(ControlContrastIconTest, TheTitleAndTheIconAreEachJudgedOnTheirOwn) {
  const IconLook& look = GetParam();
  screen->view()->setBackgroundColor(kPage);
  auto button = std::make_shared<Button>();
  button->setFrame({60, 200, 200, 44});
  button->setBackgroundColor(kRed);
  button->setImage(Image::withColor(look.icon, {30, 30}));
  button->setTitle("登");
  button->setTitleColor(look.title);
  screen->view()->addSubview(button);
  testing::ShownScreen shown{screen};

  const auto unseen = ControlContrast::unseenControls();
  if (!look.unseenPart) {
    EXPECT_TRUE(unseen.empty()) << unseen.front();
  } else {
    ASSERT_EQ(unseen.size(), 1u);
    EXPECT_NE(unseen.front().find(look.unseenPart), std::string::npos) << unseen.front();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ControlContrastIconTest,
    ::testing::Values(IconLook{"DarkIconWhiteTitle", Color::black(), Color::white(), nullptr},
                      IconLook{"DarkIconTitleNearItsFill", Color::black(), Color::rgb(232, 80, 80),
                               "its ink (title)"},
                      IconLook{"IconNearItsFillWhiteTitle", Color::rgb(232, 80, 80), Color::white(),
                               "its ink (icon)"}),
    [](const ::testing::TestParamInfo<IconLook>& info) { return std::string(info.param.name); });

// Typed text is ink too: a field whose text is its own fill's colour cannot be read, though
// its white fill stands out from a dark page.
TEST(ControlContrastFieldTest, TextInItsFillsColourCannotBeRead) {
  testing::TestHome home;
  ScreenDriver driver;
  auto screen = std::make_shared<ViewController>();
  screen->view()->setBackgroundColor(Color::rgb(40, 40, 40));
  auto field = std::make_shared<TextField>();
  field->setFrame({20, 200, 300, 40});
  field->setBackgroundColor(Color::white());
  field->setText("sample");
  field->setTextColor(Color::white(0.97));
  screen->view()->addSubview(field);
  testing::ShownScreen shown{screen};

  const auto unseen = ControlContrast::unseenControls();
  ASSERT_EQ(unseen.size(), 1u);
  EXPECT_NE(unseen.front().find("ink"), std::string::npos) << unseen.front();

  field->setTextColor(Color::black());
  EXPECT_TRUE(ControlContrast::unseenControls().empty());
}

}  // namespace controlcontrast
}  // namespace platform
