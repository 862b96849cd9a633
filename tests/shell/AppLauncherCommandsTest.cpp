/*
 * Sends text commands to a launched program and checks what they do to real views. CommandWorld
 * starts the launcher against a fake service, then replaces the key window's root with a screen
 * that holds an avatar, a link label and a text field, whose callbacks record what reaches them.
 * Tests pass a line to run(), which hands it to the launcher's execute(), and then compare the
 * recorded taps, links and returns or the error text. Views that a test adds itself are followed
 * by settle() before a command looks for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/net/NetworkActivity.h"
#include "platform/services/PushClient.h"
#include "platform/services/RecordingPushClient.h"
#include "platform/services/RecordingSocialShareClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/YQAppLauncher.h"
#include "shell/YQMainViewController.h"

namespace {

// The launched program with a screen of image-only views, a link and a field in front.
struct CommandWorld {
  // Members are destroyed in reverse order, so the launcher goes before the service and the home
  // folder it was started with.
  platform::testing::TestHome home;
  platform::testing::FakeService service;
  YQAppLauncher launcher;
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  std::shared_ptr<platform::TextField> field = std::make_shared<platform::TextField>();
  std::vector<platform::Point> taps;
  std::vector<std::string> links;
  int returns = 0;

  CommandWorld() {
    // Both addresses are set before launch(), so that the requests of the launch go to the fake
    // service whichever of the two is chosen.
    platform::Config::shared().set("service.production", service.baseURL());
    platform::Config::shared().set("service.test", service.baseURL());
    platform::PushClient::install(std::make_shared<platform::RecordingPushClient>());
    platform::SocialShareClient::install(std::make_shared<platform::RecordingSocialShareClient>());
    // This state is static and outlives a test, so it is emptied before each launch.
    YQMainViewController::services() = {};
    launcher.launch();
    auto avatar = std::make_shared<platform::ImageView>();
    // The avatar shows no text, so the name is what "tap avatar" finds it by.
    avatar->setName("avatar");
    avatar->setUserInteractionEnabled(true);
    avatar->setFrame({20, 100, 100, 100});
    avatar->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [this, view = avatar.get()](platform::GestureRecognizer& g) {
          taps.push_back(g.locationInView(view));
        }));
    auto label = std::make_shared<platform::LinkLabel>();
    label->setText("call 4000");
    label->setFrame({20, 220, 300, 30});
    // The target comes first and the linked text second. Only "4000" within "call 4000" is a link,
    // and a tap on it reports "tel:4000".
    label->addLink("tel:4000", "4000");
    label->setDidSelectLink(
        [this](platform::LinkLabel&, const std::string& a) { links.push_back(a); });
    field->setFrame({20, 300, 300, 40});
    field->addTarget([this](platform::Control&) { ++returns; },
                     platform::ControlEventEditingDidEndOnExit);
    for (const auto& view : std::vector<platform::ViewPtr>{avatar, label, field})
      screen->view()->addSubview(view);
    // Done after launch(), because the launch puts up a first screen of its own.
    platform::Application::shared().keyWindow()->setRootViewController(screen);
    launcher.settle();
  }
  ~CommandWorld() {
    // Runs while the members still exist, so the service can answer the requests that are under
    // way.
    platform::MainQueue::shared().runUntil(
        [] { return !platform::NetworkActivity::isIndicatorVisible(); });
  }
  // The launcher's message is copied out on success too, so a string passed in loses what it held
  // before.
  bool run(const std::string& line, std::string* error = nullptr) {
    std::string message;
    bool ok = launcher.execute(line, message);
    if (error) *error = message;
    return ok;
  }
};

TEST(YQAppLauncherCommands, TapsByNameAtAPointAndByLinkText) {
  CommandWorld world;
  ASSERT_TRUE(world.run("tap avatar"));
  ASSERT_TRUE(world.run("tap avatar 10 80"));
  ASSERT_TRUE(world.run("tap 4000"));
  std::string error;
  // The point is counted from the view's own corner, and 150 is past its width of 100. The refusal
  // must not reach the view, which is why just two taps are recorded below.
  EXPECT_FALSE(world.run("tap avatar 150 10", &error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  ASSERT_EQ(world.taps.size(), 2u);
  // Without a point the tap goes to the middle: half of 100 by 100 is {50, 50}.
  EXPECT_EQ(world.taps[0], (platform::Point{50, 50}));
  EXPECT_EQ(world.taps[1], (platform::Point{10, 80}));
  EXPECT_EQ(world.links, std::vector<std::string>{"tel:4000"});
}

TEST(YQAppLauncherCommands, ATapGoesToTheFirstViewOfTheTextThatTakesIt) {
  CommandWorld world;
  // A title that repeats the button's text and takes no touch comes first.
  auto title = std::make_shared<platform::Label>("登录");
  title->setFrame({20, 30, 100, 30});
  int pressed = 0;
  auto button = platform::Button::make();
  button->setTitle("登录");
  button->setFrame({20, 400, 100, 40});
  button->addTarget([&](platform::Control&) { ++pressed; }, platform::ControlEventTouchUpInside);
  // The title goes in before the button so that a search for "登录" meets it first and has to pass
  // it over.
  world.screen->view()->addSubview(title);
  world.screen->view()->addSubview(button);
  world.launcher.settle();
  ASSERT_TRUE(world.run("tap 登录"));
  EXPECT_EQ(pressed, 1);
}

TEST(YQAppLauncherCommands, TypeGoesToTheFocusedFieldAndReturnPressesItsKey) {
  CommandWorld world;
  std::string error;
  // Nothing has the focus yet, so there is no field whose key could be pressed.
  EXPECT_FALSE(world.run("return", &error));
  EXPECT_FALSE(error.empty());
  // No tap comes before this: the screen's one field gets the text, and the return that was
  // refused above now works.
  ASSERT_TRUE(world.run("type 你好"));
  EXPECT_EQ(world.field->text(), "你好");
  ASSERT_TRUE(world.run("return"));
  EXPECT_EQ(world.returns, 1);
}

// `syw --help` and `help` list every command that the interactive mode runs, and nothing else.
TEST(YQAppLauncherCommands, EveryListedCommandRunsAndEveryCommandIsListed) {
  CommandWorld world;
  std::vector<std::string> listed;
  for (const auto& usage : YQAppLauncher::commandUsages()) {
    // Cuts the usage at its first space to get the bare command. A usage without a space stays
    // whole, since find() then gives npos.
    listed.push_back(usage.substr(0, usage.find(' ')));
    std::string error;
    // The result is ignored because a command without its arguments may well be refused. Only an
    // answer of "unknown command" counts as a failure.
    world.run(listed.back(), &error);
    EXPECT_EQ(error.find("unknown command"), std::string::npos) << usage << ": " << error;
  }
  for (const std::string command : {"camera", "photos", "microphone", "press", "drag", "clear"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), command), listed.end()) << command;
  }
  std::string error;
  // Shows that a command that does not exist really gets this wording. Without it the loop above
  // would pass even if the message had changed.
  EXPECT_FALSE(world.run("shake", &error));
  EXPECT_NE(error.find("unknown command"), std::string::npos);
}

// A scroll view that does not scroll (a paging strip turned off) in front of the list: the
// swipe moves the list.
TEST(YQAppLauncherCommands, ASwipeMovesTheFrontmostScrollViewThatScrolls) {
  CommandWorld world;
  auto list = std::make_shared<platform::ScrollView>();
  list->setFrame({0, 0, 375, 667});
  list->setContentSize({375, 3000});
  auto strip = std::make_shared<platform::ScrollView>();
  strip->setFrame({0, 500, 375, 100});
  // The content is 300 taller than the strip, so it is the switched-off scrolling that rules the
  // strip out, not a lack of room.
  strip->setContentSize({375, 400});
  strip->setScrollEnabled(false);
  world.screen->view()->addSubview(list);
  // Added after the list, and so in front of it.
  world.screen->view()->addSubview(strip);
  world.launcher.settle();
  const auto listBefore = list->contentOffset();
  const auto stripBefore = strip->contentOffset();
  std::string error;
  ASSERT_TRUE(world.run("swipe up", &error)) << error;
  EXPECT_GT(list->contentOffset().y, listBefore.y);
  EXPECT_EQ(strip->contentOffset(), stripBefore);
}

}  // namespace
