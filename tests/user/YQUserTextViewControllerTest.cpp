/*
 * Checks the editor for a single text of the profile, which serves both the user name and the
 * signature. The key decides its limit, hint and height, and also which messages a failure brings
 * up. A test opens the editor through openEditor(), types, and calls doneAction(). A successful
 * save stores the user, announces the change, tells the delegate and closes the screen, in that
 * order; a failed one leaves the editor open.
 */
#include <gtest/gtest.h>

#include "ProfileWorld.h"
#include "platform/base/Text.h"
#include "platform/ui/NavigationItem.h"
#include "user/YQUserTextViewController.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

// Records the reports to the opener. The optional function runs inside the report, so a test can
// look at the state at that very moment.
struct Listener : YQUserTextViewControllerDelegate {
  std::vector<std::pair<std::string, std::string>> calls;
  std::function<void()> during;
  void didUserTextViewControllerEndEditingWithKey(const std::string& key,
                                                  const std::string& value) override {
    calls.emplace_back(key, value);
    if (during) during();
  }
};

// Sets key, delegate and starting value before the push, so the editor has them when its view
// comes up. No value means an empty editor that shows its hint.
std::shared_ptr<YQUserTextViewController> openEditor(ProfileWorld& world, const std::string& key,
                                                     const std::optional<std::string>& value,
                                                     const std::shared_ptr<Listener>& listener) {
  auto editor = std::make_shared<YQUserTextViewController>();
  editor->setKey(key);
  editor->setDelegate(listener);
  editor->setOriginalValue(value);
  world.push(editor);
  return editor;
}

// The same checks run for both keys, which differ in limit, hint and height but not in title rule,
// position or button.
TEST(YQUserTextViewController, TheKeySetsLimitPlaceholderHeightAndTitle) {
  struct Case {
    std::string key;
    std::size_t limit;
    std::string placeholder;
    double height;
  };
  for (const auto& c : std::vector<Case>{{"用户名", 20, "用户名...", 50},
                                         {"个性签名", 40, "最多输入40个字符...", 120}}) {
    ProfileWorld world;
    auto listener = std::make_shared<Listener>();
    auto editor = openEditor(world, c.key, std::nullopt, listener);
    EXPECT_EQ(editor->title(), c.key);
    EXPECT_EQ(editor->maxLength(), c.limit);
    EXPECT_EQ(editor->textView()->placeholder(), c.placeholder);
    EXPECT_EQ(editor->textView()->frame().size.height, c.height);
    EXPECT_EQ(editor->textView()->frame().origin.y, 10);
    EXPECT_EQ(editor->navigationItem()->rightBarButtonItem()->title(), "完成");

    // A longer starting text shows whole until the first change cuts it.
    const std::string longText(c.limit + 5, 'a');
    editor->setOriginalValue(longText);
    EXPECT_EQ(editor->textView()->text(), longText);
    // The typed "b" lands at the end, beyond the limit, and is cut off with the surplus, so
    // exactly the limit of "a" characters remains.
    ASSERT_TRUE(world.driver.type(editor->textView(), "b"));
    EXPECT_EQ(editor->textView()->text(), std::string(c.limit, 'a'));
  }
}

// The length is counted in UTF-16 units, and cutting must not split a character that takes two of
// them.
TEST(YQUserTextViewController, TypingCutsWholeCharactersAndTheReturnKeyInsertsNothing) {
  ProfileWorld world;
  auto listener = std::make_shared<Listener>();
  auto editor = openEditor(world, "用户名", std::string(19, 'a'), listener);
  auto input = editor->textView();
  EXPECT_FALSE(input->placeholder()) << "the hint hides behind a starting text";
  // An emoji is two UTF-16 units: at 19 + 2 it does not fit, and half of it is not kept.
  ASSERT_TRUE(world.driver.type(input, "😀"));
  EXPECT_EQ(input->text(), std::string(19, 'a'));
  // This character is a single unit, so it fits into the last free place: 19 + 1 = 20.
  ASSERT_TRUE(world.driver.type(input, "名"));
  EXPECT_EQ(platform::Text::utf16Length(input->text()), 20u);

  // Return ends the editing: no line break enters the text and the field loses the focus.
  world.driver.pressReturn(input);
  EXPECT_EQ(input->text().find('\n'), std::string::npos);
  EXPECT_NE(world.driver.focusedView(), input);

  // Clearing the text brings the hint back, and the next character hides it again.
  ASSERT_TRUE(world.driver.clear(input));
  EXPECT_EQ(input->placeholder(), "用户名...");
  ASSERT_TRUE(world.driver.type(input, "x"));
  EXPECT_FALSE(input->placeholder());
}

// The messages depend on key and failure. For the user name, a taken name, another refusal and a
// server failure each have their own; the signature has one for all. A reply with nothing but a
// user name also counts as a failed save. An empty user name is stopped before a request is made.
TEST(YQUserTextViewController, EachFailureShowsItsMessageAndKeepsTheScreen) {
  struct Case {
    std::string key;
    std::string text;
    FakeAnswer answer;
    std::string message;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"用户名", "lily", FakeAnswer::json({{"code", "AccountHasExist"}}, 400), "用户名已存在",
       true},
      {"用户名", "Ann", FakeAnswer::json({{"code", "ValidationError"}}, 400), "修改失败", true},
      // A server failure counts as a failed request.
      {"用户名", "Ann", FakeAnswer::empty(500), "请求错误", true},
      {"个性签名", "hi", FakeAnswer::empty(500), "保存失败", true},
      {"个性签名", "hi", FakeAnswer::json({{"user_name", "no id"}}), "保存失败", true},
      {"用户名", "", FakeAnswer::empty(500), "不能为空！", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.message);
    ProfileWorld world;
    world.service.on("PUT", "/account/v1/userinfo", c.answer);
    auto listener = std::make_shared<Listener>();
    auto editor = openEditor(world, c.key, std::nullopt, listener);
    // The empty text is left untyped, so the editor keeps the state it was opened with.
    if (!c.text.empty()) {
      ASSERT_TRUE(world.driver.type(editor->textView(), c.text));
    }
    editor->doneAction();
    world.settle();
    // Compares the whole list, so a second message for the same failure would be noticed.
    EXPECT_EQ(world.messages(), std::vector<std::string>({c.message}));
    EXPECT_EQ(world.updates().size(), c.sent ? 1u : 0u);
    // The button must work again after a failure, or the user could not try once more.
    EXPECT_TRUE(editor->doneItem()->isEnabled());
    EXPECT_EQ(world.nav->topViewController(), editor);
    EXPECT_TRUE(listener->calls.empty());
    EXPECT_EQ(world.changes, 0);
    EXPECT_EQ(YQGlobalConfig::user()->user_name, "sample") << "the stored user is unchanged";
  }
}

// With the service stopped there is no reply at all, unlike the error replies above, yet the user
// sees the same message as for a server failure.
TEST(YQUserTextViewController, AFailedRequestShowsRequestError) {
  ProfileWorld world;
  auto listener = std::make_shared<Listener>();
  auto editor = openEditor(world, "用户名", std::string("Ann"), listener);
  world.service.stop();
  editor->doneAction();
  // Saving disables the button, and its return to enabled marks the end of the failed attempt.
  ASSERT_TRUE(world.waitFor([&] { return editor->doneItem()->isEnabled(); }));
  world.driver.advance(0.1);
  ASSERT_FALSE(world.messages().empty());
  EXPECT_EQ(world.messages().back(), "请求错误");
  EXPECT_TRUE(editor->doneItem()->isEnabled());
}

TEST(YQUserTextViewController, ASaveStoresAnnouncesTellsTheOpenerAndCloses) {
  ProfileWorld world;
  world.service.on("PUT", "/account/v1/userinfo",
                   FakeAnswer::json([] {
                     // The reply is the complete stored user with the new signature. It comes 0.2
                     // seconds late, so the save is still running when the button is checked.
                     json user = ProfileWorld::storedUser();
                     user["signature"] = "  ";
                     return user;
                   }())
                       .after(0.2));
  auto listener = std::make_shared<Listener>();
  auto editor = openEditor(world, "个性签名", std::string("hello"), listener);
  // The delegate hears after the user was stored and the change announced.
  listener->during = [&] {
    // These checks run inside the delegate call. Done after the save, they could not tell whether
    // storing and announcing came first.
    EXPECT_EQ(YQGlobalConfig::user()->signature, "  ");
    EXPECT_EQ(world.changes, 1);
  };
  ASSERT_TRUE(world.driver.clear(editor->textView()));
  // Two spaces are a valid signature: they are neither trimmed nor taken for an empty text, and
  // they reach the request, the stored user and the delegate unchanged.
  ASSERT_TRUE(world.driver.type(editor->textView(), "  "));
  editor->doneAction();
  EXPECT_FALSE(editor->doneItem()->isEnabled()) << "one save at a time";
  world.settle();
  // Gives the closing animation time to end before the top screen is compared.
  world.driver.advance(1);
  EXPECT_EQ(world.updates(), std::vector<json>({{{"signature", "  "}}}));
  EXPECT_EQ(listener->calls,
            (std::vector<std::pair<std::string, std::string>>{{"个性签名", "  "}}));
  EXPECT_EQ(world.changes, 1);
  EXPECT_EQ(world.messages(), std::vector<std::string>({"信息修改成功"}));
  EXPECT_NE(world.nav->topViewController(), editor);
}

}  // namespace
