/*
 * Drives the text field rows of the account screens with simulated typing, taps and time, covering
 * length limits, composition, icon state, the code countdown and the area shown. Each test puts a
 * fresh cell on the root screen with place, acts through world.driver, then reads the cell, the
 * changes it reported or the messages on the window. The keyboard is shared by the process, so
 * TearDown resets it after each test.
 */
#include <gtest/gtest.h>

#include "AccountTestWorld.h"
#include "account/YQAreaModel.h"
#include "account/YQCaptchaTextFieldCell.h"
#include "account/YQChangePhoneAreaViewController.h"
#include "account/YQLoginTextFieldCell.h"
#include "account/YQRegisterTextFieldCell.h"
#include "foundation/YQTheme.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"

using accounttest::AccountWorld;

namespace {

class AccountCellsTest : public ::testing::Test {
 protected:
  void SetUp() override { world.show(std::make_shared<platform::ViewController>()); }
  void TearDown() override { platform::Keyboard::current().reset(); }

  // Adds the cell to the top screen and lays it out, so that the driver acts on it as on a shown
  // row. A second call adds another cell at the same place; the first one stays.
  template <class Cell>
  std::shared_ptr<Cell> place() {
    auto cell = std::make_shared<Cell>(platform::TableViewCellStyle::Default, "cell");
    cell->setFrame({0, 100, 375, 64});
    world.top()->view()->addSubview(cell);
    world.driver.layout();
    return cell;
  }
  // A button without an attributed title reads as an empty string, as on a row that has not
  // counted yet.
  std::string title(const std::shared_ptr<YQCaptchaTextFieldCell>& cell) {
    auto t = cell->captchaButton()->attributedTitle();
    return t ? t->string() : "";
  }

  AccountWorld world;
};

TEST_F(AccountCellsTest, PasswordRowCutsAtItsLimitWithItsMessageAndReportsNothing) {
  auto cell = place<YQLoginTextFieldCell>();
  cell->setTextLength(20);
  cell->setLengthErroMsg("密码为6-30位的数字、字母或下划线");
  std::vector<std::string> reported;
  cell->setDidEditingChange([&](const std::string& text) { reported.push_back(text); });
  ASSERT_TRUE(world.driver.type(cell->textField(), std::string(20, 'p')));
  // The 21st character is cut off again: the text stays at 20, no second report follows and the
  // message appears.
  ASSERT_TRUE(world.driver.type(cell->textField(), "q"));
  EXPECT_EQ(cell->textField()->text(), std::string(20, 'p'));
  EXPECT_EQ(reported, std::vector<std::string>{std::string(20, 'p')});
  world.driver.settle();
  EXPECT_EQ(world.messages(), std::vector<std::string>{"密码为6-30位的数字、字母或下划线"});
}

TEST_F(AccountCellsTest, MobileRowCutsPastedDigitsSilently) {
  auto cell = place<YQRegisterTextFieldCell>();
  cell->setTextLength(11);
  int reports = 0;
  cell->setDidEditingChange([&](const std::string&) { ++reports; });
  // Fifteen digits arrive in one go and the first 11 stay. The cut is not reported, so the change
  // handler alone does not tell an owner the text.
  ASSERT_TRUE(world.driver.type(cell->textField(), "138001380001234"));
  EXPECT_EQ(cell->textField()->text(), "13800138000");
  EXPECT_EQ(reports, 0);
  world.driver.endEditing();
  world.driver.settle();
  EXPECT_TRUE(world.messages().empty());
}

TEST_F(AccountCellsTest, CompositionIsReportedWithoutLimit) {
  auto cell = place<YQLoginTextFieldCell>();
  cell->setTextLength(3);
  std::vector<std::string> reported;
  cell->setDidEditingChange([&](const std::string& text) { reported.push_back(text); });
  ASSERT_TRUE(world.driver.type(cell->textField(), "ab"));
  // 2 + 5 = 7 characters pass the limit of 3, but text still being composed is neither cut nor
  // withheld from the handler.
  ASSERT_TRUE(world.driver.compose(cell->textField(), "zhong"));
  EXPECT_EQ(cell->textField()->text(), "abzhong");
  EXPECT_EQ(reported.back(), "abzhong");
  // The commit replaces the five composed letters with one character. The limit does not count
  // bytes: the result is 3 characters but 5 bytes in UTF-8, and it stays whole.
  ASSERT_TRUE(world.driver.commit(cell->textField(), "中"));
  EXPECT_EQ(cell->textField()->text(), "ab中");
  EXPECT_EQ(reported.back(), "ab中");
}

TEST_F(AccountCellsTest, EmojiAndLanguageLessKeyboardsTypeNothing) {
  auto cell = place<YQLoginTextFieldCell>();
  for (std::optional<std::string> language :
       {std::optional<std::string>("emoji"), std::optional<std::string>()}) {
    platform::Keyboard::current().setPrimaryLanguage(language);
    EXPECT_FALSE(world.driver.type(cell->textField(), "x"));
    EXPECT_EQ(cell->textField()->text(), "");
  }
  // With the usual keyboard back the same field accepts text, so a refusal leaves no lasting mark
  // on the row.
  platform::Keyboard::current().reset();
  EXPECT_TRUE(world.driver.type(cell->textField(), "x"));
}

TEST_F(AccountCellsTest, IconLightsWhileEditingAndStaysLitOnlyWithText) {
  auto cell = place<YQLoginTextFieldCell>();
  cell->setImage(platform::Image::named("login-password"));
  cell->setHighlightedImage(platform::Image::named("login-password-highlighted"));
  // A tap starts editing and lights the icon even without text; once editing ends, the text
  // decides.
  ASSERT_TRUE(world.driver.tap(cell->textField()));
  EXPECT_TRUE(cell->iconView()->isHighlighted());
  world.driver.endEditing();
  EXPECT_FALSE(cell->iconView()->isHighlighted());
  ASSERT_TRUE(world.driver.type(cell->textField(), "a"));
  world.driver.endEditing();
  EXPECT_TRUE(cell->iconView()->isHighlighted());
}

TEST_F(AccountCellsTest, CountdownRunsSixtySeconds) {
  auto cell = place<YQCaptchaTextFieldCell>();
  EXPECT_FALSE(cell->captchaButton()->isEnabled());
  EXPECT_EQ(title(cell), "");
  // The first second is counted at once: starting shows 59, 58 seconds later 1 is left, and after
  // 59 seconds the button is offered again. The count itself ends one second later, at 60.
  cell->setStartCount(true);
  EXPECT_EQ(title(cell), "已发送59s");
  EXPECT_FALSE(cell->captchaButton()->isEnabled());
  world.driver.advance(58);
  EXPECT_EQ(title(cell), "已发送1s");
  cell->setStartCount(true);  // running: nothing changes
  EXPECT_EQ(title(cell), "已发送1s");
  world.driver.advance(1);
  EXPECT_EQ(title(cell), "重发验证码");
  EXPECT_TRUE(cell->captchaButton()->isEnabled());
  // The button is already enabled while isCounting is still true, so neither can stand in for the
  // other.
  EXPECT_TRUE(cell->isCounting());
  world.driver.advance(1);
  EXPECT_FALSE(cell->isCounting());
  EXPECT_EQ(title(cell), "重发验证码");
  EXPECT_TRUE(cell->captchaButton()->isEnabled());

  cell->setStartCount(true);  // stopped: a new countdown of 60
  EXPECT_EQ(title(cell), "已发送59s");
  // Stopping early freezes the title: five more seconds leave 59s in place.
  cell->setStartCount(false);
  EXPECT_FALSE(cell->isCounting());
  world.driver.advance(5);
  EXPECT_EQ(title(cell), "已发送59s");
}

TEST_F(AccountCellsTest, MobileRowShowsTheAreaPickedAnywhere) {
  auto cell = place<YQRegisterTextFieldCell>();
  EXPECT_EQ(cell->countryLabel()->text(), "中国");
  EXPECT_EQ(cell->codeLabel()->text(), "+86");
  int taps = 0;
  cell->setDidCountryChange([&] { ++taps; });
  ASSERT_TRUE(world.driver.tap(cell->leftView()));
  EXPECT_EQ(taps, 1);

  auto area = YQAreaModel::fromJSON({{"val", "中国香港"}, {"code", 852}, {"index", "Z"}}, nullptr);
  ASSERT_TRUE(area);
  // The row is not told directly. It hears the notification, posted here without a sender, and
  // takes the area that comes with it.
  platform::NotificationCenter::defaultCenter().post(
      YQChangePhoneAreaViewController::kDidSelectCountryNotification, nullptr, area);
  EXPECT_EQ(cell->countryLabel()->text(), "中国香港");
  EXPECT_EQ(cell->codeLabel()->text(), "+852");
  // A row made after the post starts from the default code again, as the picked area is not
  // remembered for new rows.
  auto fresh = place<YQRegisterTextFieldCell>();
  EXPECT_EQ(fresh->codeLabel()->text(), "+86");
}

}  // namespace
