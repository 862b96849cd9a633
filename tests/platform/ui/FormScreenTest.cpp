/*
 * Builds a small login form from the platform's UI classes and drives it through a simulated
 * screen, checking the visible state after each user action. An edit passes through its row's
 * delegate check and length limit, is reported into an observable string, and the observers of the
 * two strings then set the button's state and colour. Tapping the enabled button ends editing and
 * puts a progress overlay on the key window, so the fixture has to make its window key before the
 * form is used.
 */
#include <gtest/gtest.h>

#include "platform/base/Observable.h"
#include "platform/base/Text.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Unicode.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

const Color kEnabled = Color::rgb(233, 77, 77);
const Color kDisabled = Color::rgb(238, 145, 145);

// An input row as the account forms have it: a length limit, no emoji, its text reported.
class InputRow : public TextFieldDelegate, public std::enable_shared_from_this<InputRow> {
 public:
  // The limit counts UTF-16 units, and the report receives the field's whole text, not just the
  // edited part.
  InputRow(std::size_t limit, std::function<void(const std::string&)> report)
      : field(std::make_shared<TextField>()), limit_(limit), report_(std::move(report)) {}

  // Kept apart from the constructor because shared_from_this() needs an owning shared_ptr, which
  // does not exist until make_shared has returned. The row owns the field and the field owns the
  // handler, so the handler captures a weak pointer; a strong one would form a cycle that keeps
  // both alive.
  void attach() {
    field->setDelegate(shared_from_this());
    std::weak_ptr<InputRow> weak = shared_from_this();
    field->addTarget(
        [weak](Control&) {
          if (auto self = weak.lock()) self->editingChanged();
        },
        ControlEventEditingChanged);
  }

  bool textFieldShouldChangeCharacters(TextField& f, TextRange, const std::string&) override {
    // The keyboard is consulted only while the field is being edited; a change made without focus
    // is let through.
    if (!f.isFirstResponder()) return true;
    auto language = f.textInputPrimaryLanguage();
    // A keyboard that reports no language is refused just like the emoji one.
    return language && *language != "emoji";
  }
  bool textFieldShouldReturn(TextField& f) override {
    f.resignFirstResponder();
    return true;
  }

  std::shared_ptr<TextField> field;

 private:
  void editingChanged() {
    // While an input method is composing, the text is reported as it stands and the limit is not
    // applied. A composition may therefore run over the limit until the first change that leaves
    // no marked text.
    if (field->markedText()) return report_(field->text());
    if (Text::utf16Length(field->text()) > limit_) {
      // The test below relies on setText() not raising the editing event again: a second pass
      // would find the text within the limit and report it.
      field->setText(Unicode::utf16Prefix(field->text(), limit_));
      return;
    }
    report_(field->text());
  }
  std::size_t limit_;
  std::function<void(const std::string&)> report_;
};

class LoginForm : public ViewController {
 public:
  void viewDidLoad() override {
    setTitle("登录");
    auto v = view();
    auto tap = std::make_shared<TapGestureRecognizer>(
        [this](GestureRecognizer&) { view()->endEditing(true); });
    v->addGestureRecognizer(tap);
    // The limits differ: 31 units for the name, 30 for the password.
    name = std::make_shared<InputRow>(31, [this](const std::string& t) { userName = t; });
    pass = std::make_shared<InputRow>(30, [this](const std::string& t) { password = t; });
    name->attach();
    pass->attach();
    name->field->setPlaceholder("星果用户名/手机号/邮箱");
    pass->field->setPlaceholder("密码");
    pass->field->setSecureTextEntry(true);
    button = Button::make(ButtonType::System);
    button->setTitle("登录");
    button->layer().setCornerRadius(4);
    for (ViewPtr sub : {ViewPtr(name->field), ViewPtr(pass->field), ViewPtr(button)})
      v->addSubview(sub);
    name->field->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(topLayoutGuide()->bottomAnchor()).offset(37);
      make.left().right().equalTo(v).inset(15);
      make.height().equalTo(44);
    });
    pass->field->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(name->field->bottomAnchor()).offset(20);
      make.left().right().height().equalTo(name->field);
    });
    button->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(pass->field->bottomAnchor()).offset(90);
      make.left().right().equalTo(v).inset(15);
      make.height().equalTo(50);
    });
    auto self = shared_from_this();
    userName.observe(self, [this](const std::string&, const std::string&) { enableLoginButton(); });
    password.observe(self, [this](const std::string&, const std::string&) { enableLoginButton(); });
    // Gives the button its first state and colour: both strings are still empty, so it starts
    // disabled.
    enableLoginButton();
    button->addTarget(
        [this](Control& sender) {
          // Disabled first, so a second tap cannot start another sign-in. The handler does not
          // turn it on again; a later reported change to either string does, through
          // enableLoginButton(), if both still hold more than blanks.
          sender.setEnabled(false);
          view()->endEditing(true);
          // The overlay goes on the window rather than the form's view, so it also lies over the
          // navigation bar.
          hud = ProgressHUD::showAdded(Application::shared().keyWindow(), true);
          hud->setOffset({0, -100});
          hud->label()->setText("登录中...");
        },
        ControlEventTouchUpInside);
  }

  void enableLoginButton() {
    // Trimming serves only this check; the observed strings keep their spaces.
    bool ready = !Text::trim(userName.get()).empty() && !Text::trim(password.get()).empty();
    button->setEnabled(ready);
    button->setBackgroundColor(ready ? kEnabled : kDisabled);
  }

  Observable<std::string> userName;
  Observable<std::string> password;
  // These pointers keep the rows alive. The fields' handlers hold them weakly, so a released row
  // would silently stop reporting.
  std::shared_ptr<InputRow> name, pass;
  std::shared_ptr<Button> button;
  // Null until the button is first tapped.
  std::shared_ptr<ProgressHUD> hud;
};

class FormScreenTest : public ::testing::Test {
 protected:
  // The tests use the form's rows and button directly, and viewDidLoad() makes those, so the view
  // must have loaded by the end of this constructor. The layout pass gives the frames their
  // values.
  FormScreenTest() {
    form = std::make_shared<LoginForm>();
    window = std::make_shared<Window>();
    window->setRootViewController(NavigationController::make(form));
    window->makeKeyAndVisible();
    driver.layout();
  }

  // Declared first, so it is constructed before the driver, form and window and destroyed after
  // them.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<LoginForm> form;
  WindowPtr window;
};

TEST_F(FormScreenTest, ButtonFollowsBothObservedFieldsAndStaysOffForSpaces) {
  // The row starts 37 below a top guide that ends at 64, and its width is 375 less 15 on either
  // side, 345.
  EXPECT_EQ(form->name->field->frame(), Rect(15, 64 + 37, 345, 44));
  EXPECT_FALSE(form->button->isEnabled());
  // The navigation title has the same text, so the class name is needed to pick out the button.
  auto loginButton = driver.find({.text = "登录", .className = "Button"});
  EXPECT_EQ(loginButton, form->button);
  auto refused = driver.tap(loginButton);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.reason.find("disabled"), std::string::npos) << refused.reason;

  ASSERT_TRUE(driver.type(driver.findText("星果用户名/手机号/邮箱"), "reader"));
  EXPECT_EQ(form->userName.get(), "reader");
  EXPECT_FALSE(form->button->isEnabled());
  ASSERT_TRUE(driver.type(form->pass->field, "   "));
  EXPECT_FALSE(form->button->isEnabled());
  EXPECT_EQ(form->button->backgroundColor(), kDisabled);
  // Without clearing, the password would become three spaces followed by "secret".
  ASSERT_TRUE(driver.clear(form->pass->field));
  ASSERT_TRUE(driver.type(form->pass->field, "secret"));
  EXPECT_TRUE(form->button->isEnabled());
  EXPECT_EQ(form->button->backgroundColor(), kEnabled);
  EXPECT_EQ(driver.dump().find("secret"), std::string::npos);  // secure text is not shown
}

TEST_F(FormScreenTest, LengthLimitCutsWithoutReportingAndCompositionIsReportedAsItGoes) {
  auto field = form->name->field;
  ASSERT_TRUE(driver.type(field, std::string(30, 'a')));
  // The three letters arrive as one edit: 33 units are cut to 31, leaving only the "b", and the
  // observed name stays at 30.
  ASSERT_TRUE(driver.type(field, "bcd"));
  EXPECT_EQ(field->text(), std::string(30, 'a') + "b");
  EXPECT_EQ(form->userName.get(), std::string(30, 'a'));  // the cut edit was not reported

  ASSERT_TRUE(driver.clear(field));
  ASSERT_TRUE(driver.compose(field, "ni"));
  EXPECT_EQ(field->markedText(), "ni");
  EXPECT_EQ(form->userName.get(), "ni");
  // Composing again replaces the marked text, so the result is "nihao" and not "ninihao".
  ASSERT_TRUE(driver.compose(field, "nihao"));
  EXPECT_EQ(form->userName.get(), "nihao");
  ASSERT_TRUE(driver.commit(field, "你好"));
  EXPECT_EQ(field->text(), "你好");
  EXPECT_FALSE(field->markedText());
  EXPECT_EQ(form->userName.get(), "你好");
}

TEST_F(FormScreenTest, EmojiKeyboardAndUnknownKeyboardAreRefused) {
  auto field = form->name->field;
  Keyboard::current().setPrimaryLanguage("emoji");
  EXPECT_FALSE(driver.type(field, "😀"));
  Keyboard::current().setPrimaryLanguage(std::nullopt);
  EXPECT_FALSE(driver.type(field, "a"));
  EXPECT_EQ(field->text(), "");
  // The same field accepts text again, which shows that the keyboard caused both refusals.
  Keyboard::current().setPrimaryLanguage("en-US");
  EXPECT_TRUE(driver.type(field, "a"));
}

TEST_F(FormScreenTest, ReturnKeyAndTapOnTheViewEndEditing) {
  auto field = form->name->field;
  ASSERT_TRUE(driver.type(field, "x"));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(driver.pressReturn(field));
  EXPECT_FALSE(field->isFirstResponder());
  // Typing gives the field focus again, so the tap on the view has editing to end.
  ASSERT_TRUE(driver.type(field, "y"));
  EXPECT_TRUE(driver.tap(form->view()));
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(FormScreenTest, SignInShowsAnOverlayThatTakesTheTouchesUntilItHides) {
  driver.type(form->name->field, "reader");
  driver.type(form->pass->field, "secret");
  auto title = driver.tap("登录");  // the navigation bar's title is in front and takes nothing
  EXPECT_FALSE(title);
  EXPECT_EQ(title.reason, "nothing under NavigationBar responds to the touch");
  ASSERT_TRUE(driver.tap(form->button));
  EXPECT_FALSE(form->button->isEnabled());
  ASSERT_NE(form->hud, nullptr);
  EXPECT_NE(driver.findText("登录中..."), nullptr);
  EXPECT_EQ(form->hud->superview(), window);

  auto covered = driver.tap(form->name->field);
  EXPECT_FALSE(covered);
  EXPECT_NE(covered.reason.find("covered by ProgressHUD"), std::string::npos) << covered.reason;

  // The form does not hide its overlay, so the test plays the part of a failed sign-in.
  form->hud->setMode(ProgressHUDMode::Text);
  form->hud->label()->setText("用户密码错误");
  form->hud->hideAnimated(true, 1.0);
  // The hide waits its 1.0 delay and then animates, so the clock must pass both before the overlay
  // leaves the window.
  driver.advance(1.0 + ProgressHUD::kAnimationDuration);
  EXPECT_EQ(form->hud->superview(), nullptr);
  EXPECT_TRUE(driver.tap(form->name->field));
}

}  // namespace
