/*
 * Covers the driver's helpers for tests: tapping links, names and points, typing and pressing
 * Return, the record of passing messages, and the text dump of views. Views are added to an empty
 * screen that stands in a navigation stack in a window, and the driver acts on them as a user
 * would. Results are read from callbacks, from the views or from the dump. Time moves when a test
 * advances the driver, so the recorded message times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/base/TextEncoding.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

class DriverHelpersTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  ScreenDriver driver;
  platform::testing::ShownScreen shown{std::make_shared<ViewController>()};
  // Asked of the screen at each call, so it is the view that is shown now.
  ViewPtr root() { return shown.screen()->view(); }
};

// Builds a label whose text holds both link phrases but no links yet; a test adds them with
// addLink(), which needs the phrase to be in the text. Zero lines means no limit, so the text
// wraps in a narrow frame, and the link colour is given before a link is added.
std::shared_ptr<LinkLabel> agreementLabel() {
  auto label = std::make_shared<LinkLabel>();
  label->setFont(Font::system(12));
  label->setNumberOfLines(0);
  TextAttributes link;
  link.foregroundColor = Color::rgb(65, 159, 225);
  label->setLinkAttributes(link);
  label->setText("点击按钮，即表示你同意《用户服务协议》和 privacy terms");
  return label;
}

}  // namespace

TEST_F(DriverHelpersTest, ShownScreenIsTheRootOfANavigationStackInTheKeyWindow) {
  EXPECT_EQ(shown.navigation()->viewControllers().front(), shown.screen());
  EXPECT_TRUE(shown.window()->isKeyWindow());
  EXPECT_EQ(driver.visibleScreen(), shown.screen());
  EXPECT_EQ(root()->frame().size.width, 375);
}

TEST_F(DriverHelpersTest, ATapOnALinkGivesItsAddressAndATapBesideGivesNothing) {
  auto label = agreementLabel();
  label->setFrame({10, 100, 120, 80});
  root()->addSubview(label);
  ASSERT_TRUE(label->addLink("https://web.example/syw/protocol", "《用户服务协议》"));
  ASSERT_TRUE(label->addLink("https://web.example/privacy", "privacy terms"));
  // A phrase that the text does not contain makes no link.
  EXPECT_FALSE(label->addLink("x", "not shown"));
  std::vector<std::string> opened;
  label->setDidSelectLink(
      [&](LinkLabel&, const std::string& address) { opened.push_back(address); });

  // The link's own colour is drawn over the text's.
  auto& link = label->links().front();
  EXPECT_EQ(label->attributedText()->attributesAt(link.range.location).foregroundColor,
            Color::rgb(65, 159, 225));
  // Plain text carries no colour of its own, so the blue above comes from the link attributes.
  EXPECT_EQ(label->attributedText()->attributesAt(0).foregroundColor, std::nullopt);

  EXPECT_TRUE(driver.tapLink("《用户服务协议》"));
  EXPECT_TRUE(driver.tapLink("privacy terms"));  // wrapped onto a later line
  // Part of a link's text is not enough; the whole phrase has to match.
  EXPECT_FALSE(driver.tapLink("用户"));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://web.example/syw/protocol");
  EXPECT_EQ(opened[1], "https://web.example/privacy");
  // The first characters are plain text: a tap there opens nothing.
  EXPECT_TRUE(driver.tap(label, Point{2, 40 - label->textLayout(120).size.height / 2 + 2}));
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_NE(driver.dump(label).find("link \"《用户服务协议》\"=https://web.example/syw/protocol"),
            std::string::npos);
  // New text drops the links.
  label->setText("plain");
  EXPECT_TRUE(label->links().empty());
}

TEST_F(DriverHelpersTest, TapsByNameAndAtAPointInsideAView) {
  auto picture = std::make_shared<ImageView>();
  picture->setName("book-picture");
  // Switched on so that the picture takes touches at all.
  picture->setUserInteractionEnabled(true);
  picture->setFrame({0, 100, 200, 100});
  root()->addSubview(picture);
  std::vector<Point> taps;
  picture->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
      [&](GestureRecognizer& g) { taps.push_back(g.locationInView(picture.get())); }));
  EXPECT_TRUE(driver.tapName("book-picture"));
  EXPECT_TRUE(driver.tap(picture, Point{150, 20}));
  // x = 250 is past the width of 200. The driver refuses with a reason and the recogniser hears
  // nothing, so two taps remain.
  auto outside = driver.tap(picture, Point{250, 20});
  EXPECT_FALSE(outside);
  EXPECT_NE(outside.reason.find("outside"), std::string::npos);
  EXPECT_FALSE(driver.tapName("nobody"));
  ASSERT_EQ(taps.size(), 2u);
  // A tap by name lands in the middle of the view: half of 200 by 100.
  EXPECT_EQ(taps[0], (Point{100, 50}));
  EXPECT_EQ(taps[1], (Point{150, 20}));
}

TEST_F(DriverHelpersTest, ReturnGoesToTheFocusedFieldOrTextView) {
  auto field = std::make_shared<TextField>();
  field->setFrame({0, 100, 200, 40});
  auto text = std::make_shared<TextView>();
  text->setFrame({0, 200, 200, 80});
  root()->addSubview(field);
  root()->addSubview(text);
  int returns = 0;
  field->addTarget([&](Control&) { ++returns; }, ControlEventEditingDidEndOnExit);
  EXPECT_EQ(driver.focusedView(), nullptr);
  // With nothing focused the driver is handed a null view and answers false.
  EXPECT_FALSE(driver.pressReturn(driver.focusedView()));
  ASSERT_TRUE(driver.type(field, "hi"));
  EXPECT_EQ(driver.focusedView(), field);
  // In a field Return sends the end-on-exit event; in the text view below it adds a line break to
  // the text.
  EXPECT_TRUE(driver.pressReturn(driver.focusedView()));
  EXPECT_EQ(returns, 1);
  ASSERT_TRUE(driver.type(text, "send"));
  EXPECT_TRUE(driver.pressReturn(driver.focusedView()));
  EXPECT_EQ(text->text(), "send\n");
}

// Bytes typed from a console or a page that are not text reach a field as replacement
// characters, and the rest as typed; marked text too.
TEST_F(DriverHelpersTest, TypedBytesThatAreNotTextBecomeReplacementCharacters) {
  auto field = std::make_shared<TextField>();
  field->setFrame({0, 100, 200, 40});
  auto text = std::make_shared<TextView>();
  text->setFrame({0, 200, 200, 80});
  root()->addSubview(field);
  root()->addSubview(text);
  // The byte 0xFF never occurs in UTF-8, so it alone turns into U+FFFD, whose three bytes are EF
  // BF BD.
  ASSERT_TRUE(driver.type(field, "a\xff b"));
  EXPECT_EQ(field->text(), "a\xEF\xBF\xBD b");
  // 0xC3 opens a two-byte character, but "(" cannot continue it. The lone byte is replaced and the
  // bracket after it is kept.
  ASSERT_TRUE(driver.type(text, "\xc3(你"));
  EXPECT_EQ(text->text(), "\xEF\xBF\xBD(你");
  // The text breaks off after two bytes of a three-byte character, as marked text may; the view
  // must still hold valid UTF-8.
  ASSERT_TRUE(driver.compose(text, "x\xe4\xbd"));
  EXPECT_TRUE(platform::TextEncoding::isValidUTF8(text->text()));
}

TEST_F(DriverHelpersTest, MessagesAreRecordedWithTheirTimesAfterTheyHaveGone) {
  // Moves the clock off zero, so that the start time checked below cannot be a mere default.
  driver.advance(1);
  auto hud = ProgressHUD::showAdded(shown.window(), true);
  hud->setMode(ProgressHUDMode::Text);
  hud->label()->setText("已保存");
  hud->hideAnimated(true, 1.5);
  auto shownNow = driver.messages().messages();
  ASSERT_EQ(shownNow.size(), 1u);
  EXPECT_EQ(shownNow[0].text, "已保存");
  // No end is recorded while the message still shows.
  EXPECT_FALSE(shownNow[0].end);
  driver.advance(3);
  EXPECT_EQ(ProgressHUD::hudFor(shown.window()), nullptr);
  auto gone = driver.messages().messages();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].start, 1);
  // Shown at 1 and hidden after 1.5 seconds. The end is that moment and not 4, the time the clock
  // has reached by now.
  EXPECT_EQ(gone[0].end, 2.5);
  EXPECT_EQ(driver.messages().texts(), std::vector<std::string>{"已保存"});
  driver.messages().clear();
  EXPECT_TRUE(driver.messages().messages().empty());
}

TEST_F(DriverHelpersTest, TheDumpGivesWindowPlacesAndHowTextFits) {
  // The box's origin is added to a label's own place in the dump: (20 + 10, 100 + 10) gives
  // at=(30,110).
  auto box = std::make_shared<View>(Rect{20, 100, 300, 200});
  root()->addSubview(box);
  auto wraps = std::make_shared<Label>("one two three four five six seven");
  wraps->setNumberOfLines(0);
  wraps->setFrame({10, 10, 100, 200});
  auto cut = std::make_shared<Label>("a title far too long for its place");
  // One line in 60 points cannot hold this title, so it is cut; the label above has no line limit
  // and wraps instead.
  cut->setFrame({10, 150, 60, 20});
  auto fits = std::make_shared<Label>("ok");
  fits->setFrame({200, 150, 60, 20});
  for (const auto& v : {wraps, cut, fits}) box->addSubview(v);
  auto dump = driver.dump(box);
  EXPECT_NE(dump.find("Label (10,10,100,200) at=(30,110) \"one two three four five six seven\""),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("wrapped="), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"a title far too long for its place\" font=system 17 truncated"),
            std::string::npos)
      << dump;
  // Cuts out the rest of this label's own line, since "truncated" and "wrapped" do stand elsewhere
  // in the dump. If "ok" were missing, substr would throw and the test would fail.
  auto okLine = dump.substr(dump.find("\"ok\""));
  okLine = okLine.substr(0, okLine.find('\n'));
  EXPECT_EQ(okLine.find("truncated"), std::string::npos) << okLine;
  EXPECT_EQ(okLine.find("wrapped"), std::string::npos) << okLine;
}

TEST_F(DriverHelpersTest, WebPreferencesAndTextShadowsAreKept) {
  auto web = std::make_shared<WebView>(Rect{0, 100, 375, 300});
  web->setPreference("developerExtrasEnabled", true);
  root()->addSubview(web);
  EXPECT_EQ(web->configuration().preferences.at("developerExtrasEnabled"), true);
  EXPECT_NE(driver.dump(web).find("developerExtrasEnabled=true"), std::string::npos);

  TextAttributes shadowed;
  shadowed.shadow = TextShadow{{0, 1}, 2, Color::black()};
  AttributedString text("阴影", shadowed);
  TextAttributes red;
  red.foregroundColor = Color::rgb(255, 0, 0);
  // Adds to the attributes of the first character and does not replace them: the red is new and
  // the shadow stays.
  text.addAttributes(red, {0, 1});
  EXPECT_EQ(text.attributesAt(0).shadow, shadowed.shadow);
  EXPECT_EQ(text.attributesAt(0).foregroundColor, Color::rgb(255, 0, 0));
}
