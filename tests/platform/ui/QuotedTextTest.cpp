// A long text in a dump: its length and first and last lines, not megabytes at every command.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Label.h"
#include "platform/ui/QuotedText.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

std::string numberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "第 " + std::to_string(i) + " 行\n";
  text.pop_back();
  return text;
}

// A content of 100,000 lines was quoted whole (5.4 MB) in every command's dump and in every
// step's files of a walk; the label itself still holds it all.
TEST(QuotedTextTest, ALongTextIsDumpedByItsLengthAndItsFirstAndLastLines) {
  testing::TestHome home;
  ScreenDriver driver;
  auto screen = std::make_shared<ViewController>();
  const std::string text = numberedLines(100000);
  auto label = std::make_shared<Label>(text);
  label->setNumberOfLines(0);
  label->setFrame({0, 100, 375, 400});
  auto field = std::make_shared<TextView>();
  field->setText(text);
  field->setFrame({0, 500, 375, 100});
  screen->view()->addSubview(label);
  screen->view()->addSubview(field);
  testing::ShownScreen shown{screen};

  const std::string dump = driver.dump();
  EXPECT_LT(dump.size(), 8u * 1024);
  EXPECT_NE(dump.find("\"第 1 行\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"第 100000 行\""), std::string::npos);
  EXPECT_NE(dump.find("100000 lines"), std::string::npos);
  EXPECT_EQ(label->text(), text);
  // A short text is quoted whole, as before.
  EXPECT_EQ(QuotedText::of("读故事\n\"好\""), "\"读故事\\n\\\"好\\\"\"");
  // A long single line is cut where a character starts.
  const std::string line(3000, 'a');
  const auto quoted = QuotedText::of(line + "读" + line);
  EXPECT_LT(quoted.size(), 1000u);
  EXPECT_NE(quoted.find("6001 characters, 1 lines"), std::string::npos) << quoted;
}

}  // namespace
}  // namespace platform
