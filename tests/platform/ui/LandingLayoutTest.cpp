/*
 * Builds a sign-in screen out of constraints and checks where its parts land on screens of
 * different sizes. The vertical positions form a chain: the logo hangs from the top of the view,
 * the login button from the logo and the register button from the login button, while the account
 * buttons hang from the bottom edge. Each test creates a driver, puts the screen into a window,
 * makes the window visible and runs a layout pass before it reads frames from the screen's public
 * members. The driver has to exist before the view loads, because viewDidLoad picks one of its
 * distances from the display width.
 */
#include <gtest/gtest.h>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A sign-in landing screen built the way the real one is: images at their own size, the
// buttons placed by constraints relative to the logo and the view.
class LandingScreen : public ViewController {
 public:
  // Takes one image name per account button, in order from left to right. viewDidLoad has
  // horizontal constraints for one, two or three names.
  explicit LandingScreen(std::vector<std::string> sns) : sns_(std::move(sns)) {}

  void viewDidLoad() override {
    auto v = view();
    background = std::make_shared<ImageView>(Image::named("login-background"));
    logo = std::make_shared<ImageView>(Image::named("login-logo"));
    login = Button::make(ButtonType::System);
    login->setTitle("登录");
    login->setBackgroundColor(Color::rgb(233, 77, 77));
    login->layer().setCornerRadius(7.5);
    login->setClipsToBounds(true);
    login->setTitleColor(Color::white());
    login->titleLabel()->setFont(Font::system(19));
    reg = Button::make(ButtonType::System);
    reg->setTitle("注册");
    reg->layer().setBorderWidth(1.5);
    reg->layer().setBorderColor(Color::white());
    for (const auto& name : sns_) {
      auto b = Button::make(ButtonType::Custom);
      b->setImage(Image::named(name));
      buttons.push_back(b);
    }
    // Later siblings lie in front, so the background goes in first. The views join their parent
    // before constraints tie them to it and to each other.
    for (const ViewPtr& sub : {ViewPtr(background), ViewPtr(logo), ViewPtr(login), ViewPtr(reg)}) {
      v->addSubview(sub);
    }
    for (auto& b : buttons) v->addSubview(b);

    background->makeConstraints([&](ConstraintMaker& make) { make.edges().equalTo(v); });
    logo->makeConstraints([&](ConstraintMaker& make) {
      make.centerX().equalTo(v);
      make.top().equalTo(v).offset(87);
    });
    // Widths below 750 get the smaller gap: 414 gives 70, 768 gives 120.
    double gap = Display::main().size().width < 750 ? 70 : 120;
    login->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(logo->bottomAnchor()).offset(gap);
      // Inset on both sides, so the width follows the view: 320 - 2 * 20 = 280.
      make.left().right().equalTo(v).inset(20);
      make.height().equalTo(50);
    });
    reg->makeConstraints([&](ConstraintMaker& make) {
      make.top().equalTo(login->bottomAnchor()).offset(31);
      make.left().right().equalTo(v).inset(20);
      make.height().equalTo(50);
    });
    // Only the bottom edge is common to the buttons. Their size comes from their image, and the
    // horizontal position depends on how many there are, as chosen below.
    for (auto& b : buttons) {
      b->makeConstraints([&](ConstraintMaker& make) { make.bottom().equalTo(v).offset(-60); });
    }
    if (buttons.size() == 1) {
      buttons[0]->makeConstraints([&](ConstraintMaker& make) { make.centerX().equalTo(v); });
    } else if (buttons.size() == 2) {
      // Two buttons are placed by their centres: on a 320-point screen these fall at 100 and 220,
      // whatever the image widths.
      buttons[0]->makeConstraints(
          [&](ConstraintMaker& make) { make.centerX().equalTo(v).offset(-60); });
      buttons[1]->makeConstraints(
          [&](ConstraintMaker& make) { make.centerX().equalTo(v).offset(60); });
    } else if (buttons.size() == 3) {
      // With three, the outer buttons hang from the edges of the middle one, so the 50 points are
      // clear space between buttons and not a distance between centres.
      auto qq = buttons[1];
      qq->makeConstraints([&](ConstraintMaker& make) { make.centerX().equalTo(v); });
      buttons[0]->makeConstraints(
          [&](ConstraintMaker& make) { make.right().equalTo(qq->leftAnchor()).offset(-50); });
      buttons[2]->makeConstraints(
          [&](ConstraintMaker& make) { make.left().equalTo(qq->rightAnchor()).offset(50); });
    }
  }

  // Null until viewDidLoad has run; the tests read their frames afterwards.
  std::shared_ptr<ImageView> background, logo;
  std::shared_ptr<Button> login, reg;
  std::vector<std::shared_ptr<Button>> buttons;

 private:
  std::vector<std::string> sns_;
};

// The expected gap is written out for each screen instead of being computed, so a changed width
// threshold in viewDidLoad makes a case fail.
struct Case {
  Size screen;
  double gap;
};

class LandingLayoutTest : public ::testing::TestWithParam<Case> {
 protected:
  platform::testing::TestHome home;
};

TEST_P(LandingLayoutTest, ButtonsSitWhereTheScreenPutsThem) {
  auto [screen, gap] = GetParam();
  platform::testing::ScreenDriver driver(screen);
  auto landing =
      std::make_shared<LandingScreen>(std::vector<std::string>{"login-wechat", "login-weibo"});
  auto window = std::make_shared<Window>();
  window->setRootViewController(NavigationController::make(landing));
  window->makeKeyAndVisible();
  driver.layout();

  double w = screen.width, h = screen.height;
  EXPECT_EQ(landing->background->frame(), Rect(0, 0, w, h));
  // Read from the image itself, so the expectations below hold for whatever size the picture has.
  Size logo = Image::named("login-logo")->size();
  EXPECT_EQ(landing->logo->frame(), Rect((w - logo.width) / 2, 87, logo.width, logo.height));
  EXPECT_EQ(landing->login->frame(), Rect(20, 87 + logo.height + gap, w - 40, 50));
  EXPECT_EQ(landing->reg->frame().minY(), landing->login->frame().maxY() + 31);
  // Stops the test here if the count is off, since the lines below index the vector.
  ASSERT_EQ(landing->buttons.size(), 2u);
  EXPECT_DOUBLE_EQ(landing->buttons[0]->frame().midX(), w / 2 - 60);
  EXPECT_DOUBLE_EQ(landing->buttons[1]->frame().midX(), w / 2 + 60);
  Size icon = Image::named("login-wechat")->size();
  EXPECT_EQ(landing->buttons[0]->frame().size, icon);
  EXPECT_DOUBLE_EQ(landing->buttons[0]->frame().maxY(), h - 60);
  EXPECT_NE(driver.findText("登录"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Widths, LandingLayoutTest,
                         ::testing::Values(Case{{320, 568}, 70}, Case{{375, 667}, 70},
                                           Case{{414, 736}, 70}, Case{{768, 1024}, 120}));

TEST(LandingLayout, ThreeOutsideAccountButtonsSpreadFiftyPointsFromTheMiddleOne) {
  platform::testing::TestHome home;
  // No size is given, so the driver's default screen applies; the expected centre of 375 / 2 below
  // depends on its width.
  platform::testing::ScreenDriver driver;
  auto landing = std::make_shared<LandingScreen>(
      std::vector<std::string>{"login-wechat", "login-qq", "login-weibo"});
  auto window = std::make_shared<Window>();
  window->setRootViewController(landing);
  window->makeKeyAndVisible();
  driver.layout();
  Rect wechat = landing->buttons[0]->frame(), qq = landing->buttons[1]->frame(),
       weibo = landing->buttons[2]->frame();
  EXPECT_DOUBLE_EQ(qq.midX(), 375.0 / 2);
  EXPECT_DOUBLE_EQ(wechat.maxX(), qq.minX() - 50);
  EXPECT_DOUBLE_EQ(weibo.minX(), qq.maxX() + 50);
}

}  // namespace
