/*
 * Exercises the feedback form from typing to closing, with a faked service that answers the POST.
 * A send checks the text, disables the button, posts the texts with the device details, and then
 * shows a message. Success closes the form about a second later, while failure leaves it open with
 * its text. The tests move the driver's clock by hand to look at the moments before and after that
 * delayed close.
 */
#include <gtest/gtest.h>

#include "UserTestWorld.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "service/YQDeviceConfigModel.h"
#include "service/YQLogManager.h"
#include "user/YQFeedbackViewController.h"
#include "widgets/YQTextView.h"

using nlohmann::json;
using platform::testing::FakeAnswer;
using usertest::UserWorld;

namespace {

constexpr const char* kFeedback = "/account/v1/user/feedback";

class FeedbackTest : public ::testing::Test {
 protected:
  // A plain screen goes underneath first, so that closing the form has somewhere to return to.
  void open() {
    world.show(std::make_shared<platform::ViewController>());
    form = std::make_shared<YQFeedbackViewController>();
    world.push(form);
  }
  void send() {
    form->sendItem()->perform();
    world.driver.settle();
  }

  UserWorld world;
  std::shared_ptr<YQFeedbackViewController> form;
};

TEST_F(FeedbackTest, SendsTheTextsAndTheDeviceDetailsThenCloses) {
  world.service.on("POST", kFeedback, FakeAnswer::json(json::object()));
  open();
  EXPECT_EQ(form->title(), "意见反馈");
  EXPECT_EQ(form->navigationItem()->rightBarButtonItem(), form->sendItem());
  ASSERT_TRUE(world.driver.type(form->feedbackView(), "书很好看"));
  EXPECT_FALSE(form->feedbackView()->placeholder());
  ASSERT_TRUE(world.driver.type(form->contactView(), "mail@example.com"));
  send();
  // The item is off while the request is under way, which keeps a second press from posting the
  // same text twice. It comes back with the reply.
  EXPECT_FALSE(form->sendItem()->isEnabled());
  ASSERT_TRUE(world.waitForRequests("POST", kFeedback, 1));
  ASSERT_TRUE(world.waitFor([&] { return world.showed("感谢你的宝贵意见"); }));
  EXPECT_TRUE(form->sendItem()->isEnabled());

  const auto body = world.service.requests("POST", kFeedback).front().json();
  const auto device = YQLogManager::manager().deviceConfigInfo();
  EXPECT_EQ(body["content"], "书很好看");
  EXPECT_EQ(body["contact"], "mail@example.com");
  // A detail the device does not know is expected as an empty string.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::optional<std::string>>>{
           {"model", device->model},
           {"system", device->system},
           {"screen", device->screen},
           {"app_version", device->app_version},
           {"gsm", device->gsm}}) {
    EXPECT_EQ(body[key], value.value_or("")) << key;
  }
  // At 0.9 s the form still stands and at 1.1 s the close is due. The extra second lets the
  // transition finish before the top screen is read.
  world.driver.advance(0.9);
  EXPECT_EQ(world.top(), form);
  world.driver.advance(0.2);
  world.driver.advance(1);
  EXPECT_NE(world.top(), form);
}

TEST_F(FeedbackTest, BlankFeedbackSendsNothingAndSaysNothing) {
  open();
  ASSERT_TRUE(world.driver.type(form->feedbackView(), " \t "));
  send();
  // Gives a request sent by mistake the time to reach the service; without the pause the empty
  // list would prove little.
  world.pause(0.2);
  EXPECT_TRUE(world.service.requests("POST", kFeedback).empty());
  EXPECT_TRUE(world.shownMessages().empty());
  EXPECT_TRUE(form->sendItem()->isEnabled());
}

TEST_F(FeedbackTest, ReturnKeyClosesTheKeyboardWithoutALineBreak) {
  open();
  for (const auto& area : {form->feedbackView(), form->contactView()}) {
    ASSERT_TRUE(world.driver.type(area, "ab"));
    world.driver.pressReturn(area);
    EXPECT_EQ(area->text(), "ab");
    EXPECT_NE(world.driver.focusedView(), area);
  }
}

TEST_F(FeedbackTest, ContactIsCutToTwentyWholeCharacters) {
  open();
  // 19 letters and an emoji that takes two units: the emoji would be cut in half, so it goes.
  ASSERT_TRUE(world.driver.type(form->contactView(), "abcdefghijklmnopqrs😀xyzab"));
  EXPECT_EQ(form->contactView()->text(), "abcdefghijklmnopqrs");
  world.driver.clear(form->contactView());
  // Each digit takes one unit, so of these 25 the first 20 stay and the last five are dropped.
  ASSERT_TRUE(world.driver.type(form->contactView(), "1234567890123456789012345"));
  EXPECT_EQ(form->contactView()->text(), "12345678901234567890");
  world.driver.clear(form->contactView());
  EXPECT_EQ(form->contactView()->placeholder(), YQFeedbackViewController::kContactPlaceholder);
}

TEST_F(FeedbackTest, FailureKeepsTheTextsAndLeavingEarlyPopsNothingLater) {
  // The answers are used in order: the first send meets a 500, the second succeeds.
  world.service.on("POST", kFeedback,
                   std::vector<FakeAnswer>{FakeAnswer::json({{"code", "x"}}, 500),
                                           FakeAnswer::json(json::object())});
  open();
  ASSERT_TRUE(world.driver.type(form->feedbackView(), "意见"));
  send();
  ASSERT_TRUE(world.waitFor([&] { return world.showed("服务忙，请稍后重试"); }));
  EXPECT_EQ(form->feedbackView()->text(), "意见");
  EXPECT_TRUE(form->sendItem()->isEnabled());
  world.driver.advance(2);

  // The second send succeeds; the user leaves at once and opens another screen.
  send();
  ASSERT_TRUE(world.waitFor([&] { return world.showed("感谢你的宝贵意见"); }));
  world.nav->popViewController(false);
  // Half a second in, the delayed close is still pending, so the new screen is on top when it
  // falls due.
  world.driver.advance(0.5);
  auto other = std::make_shared<platform::ViewController>();
  world.nav->pushViewController(other, false);
  world.driver.advance(2);
  EXPECT_EQ(world.top(), other);
  // A close that simply popped whatever is on top would have removed the new screen and left one
  // controller instead of two.
  EXPECT_EQ(world.nav->viewControllers().size(), 2u);
}

}  // namespace
