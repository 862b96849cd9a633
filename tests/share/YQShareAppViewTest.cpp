/*
 * Drives the share sheet as a user would, by showing it, tapping an icon and letting the animation
 * time pass, then checks what the recording client, the pasteboard or the message display
 * received. A Shown holds one sheet with a preset link, text and title, and closes it at the end
 * of the test. The tests cover which targets are offered and where they lie, the title and text
 * sent to each, the picture read from an address, the cut of Weibo texts, and the closing of the
 * sheet and its window. Tests with a table of cases mostly build a new world for each case, so
 * that installed apps and recorded calls do not carry over.
 */
#include <gtest/gtest.h>

#include "ShareTestWorld.h"
#include "foundation/YQPixelImage.h"
#include "platform/ui/Display.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "share/YQShareContentView.h"
#include "share/YQShareImageFetcher.h"

namespace {
using platform::testing::FakeAnswer;
using sharetest::captions;
using sharetest::iconNamed;
using sharetest::ShareWorld;

const std::string kLink = "http://web.syw.example/s?id=1";

std::string pngBytes() { return YQPixelImage::filled(4, 4, 10, 20, 30)->pngData(); }

// Must be declared after its world, which it refers to: it is then destroyed first, and can still
// use the driver to close the sheet.
struct Shown {
  ShareWorld& world;
  std::shared_ptr<YQShareAppView> sheet;
  Shown(ShareWorld& w) : world(w), sheet(std::make_shared<YQShareAppView>(w.presenter)) {
    sheet->setShareUrl(kLink);
    sheet->setShareText("text");
    sheet->setShareTitle("Title");
  }
  // A sheet left shown keeps itself in its window; the test closes it.
  ~Shown() {
    if (sheet->window()) {
      sheet->dismiss();
      // Time for the closing slide to end, which is when the sheet leaves its window.
      world.driver.advance(0.3);
    }
  }
  void show() {
    sheet->show();
    world.driver.advance(0.3);
  }
  // Has to return void, since a failing ASSERT returns from the function it stands in. Such a
  // failure ends tap but not the test that called it.
  void tap(const std::string& caption) {
    auto icon = iconNamed(sheet->iconViews(), caption);
    ASSERT_TRUE(icon) << caption;
    auto touch = world.driver.tap(icon->iconButton());
    ASSERT_TRUE(touch) << touch.reason;
  }
  // Needs at least one recorded call, since back() on an empty list is undefined. Call it again
  // after each share, because the list grows.
  const platform::RecordingSocialShareClient::Call& lastCall() const {
    return world.social->calls().back();
  }
};

TEST(YQShareAppView, OffersTheInstalledTargetsInRowsOfThree) {
  struct Case {
    bool wechat, qq, weibo;
    std::vector<std::string> appTargets;
    // 224 holds one row of up to three icons; the cases with four and six icons need a second row
    // and 324.
    double height;
    // The content panel differs from the sheet only when WeChat is installed: it then has 微信收藏
    // just before 复制链接.
    std::vector<std::string> contentTargets;
  };
  const std::vector<Case> cases = {
      {false, true, false, {"QQ好友", "QQ空间", "复制链接"}, 224, {"QQ好友", "QQ空间", "复制链接"}},
      {true,
       true,
       true,
       {"微信朋友圈", "微信好友", "QQ好友", "QQ空间", "微博", "复制链接"},
       324,
       {"微信朋友圈", "微信好友", "QQ好友", "QQ空间", "微博", "微信收藏", "复制链接"}},
      {true,
       false,
       true,
       {"微信朋友圈", "微信好友", "微博", "复制链接"},
       324,
       {"微信朋友圈", "微信好友", "微博", "微信收藏", "复制链接"}},
      {false, false, false, {"复制链接"}, 224, {"复制链接"}},
  };
  for (const auto& c : cases) {
    ShareWorld world;
    world.installApps(c.wechat, c.qq, c.weibo);
    Shown shown(world);
    shown.show();
    const auto& sheet = shown.sheet;
    EXPECT_EQ(captions(sheet->iconViews()), c.appTargets);
    EXPECT_EQ(sheet->selfHeight(), c.height);
    ASSERT_TRUE(sheet->window());
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_EQ(sheet->window()->windowLevel(), platform::WindowLevel::Alert);
    // The sheet sits flush with the bottom of a 375 by 667 screen: with a height of 224 its top is
    // at 443.
    EXPECT_EQ(sheet->frame(), (platform::Rect{0, 667 - c.height, 375, c.height}));
    // Three a row, each a third of the screen wide; a fourth starts the next row at the left.
    const auto& icons = sheet->iconViews();
    for (std::size_t i = 0; i < icons.size(); ++i) {
      const auto frame = icons[i]->frame();
      EXPECT_DOUBLE_EQ(frame.width(), 125) << i;
      // For example, the fifth icon has i = 4, so 4 % 3 = 1 puts it at x = 125, in the middle
      // column.
      EXPECT_DOUBLE_EQ(frame.origin.x, 125.0 * (i % 3)) << i;
      // The first icon of a row has no left neighbour in that row, so it is left out of this
      // comparison.
      if (i % 3 != 0) {
        EXPECT_DOUBLE_EQ(frame.midY(), icons[i - 1]->frame().midY()) << i;
      }
      // The second row starts 20 below the bottom of the first, the same gap as above the first
      // row.
      if (i == 3) {
        EXPECT_DOUBLE_EQ(frame.origin.y, icons[2]->frame().maxY() + 20);
      }
    }
    EXPECT_DOUBLE_EQ(icons[0]->frame().origin.y, 20);
    // Every icon lies inside the sheet.
    for (const auto& icon : icons) {
      const auto inSheet = icon->convertRectTo(icon->bounds(), sheet.get());
      // The lowest 44 of the sheet must stay free of icons; at a height of 224 none may reach
      // below 180.
      EXPECT_LE(inSheet.maxY(), c.height - 44) << icon->iconLabel()->text();
    }
    EXPECT_TRUE(sheet->lineView()->isHidden());
    EXPECT_EQ(sheet->titleLabel()->text(), "分享到");

    auto content = std::make_shared<YQShareContentView>(world.presenter);
    EXPECT_EQ(captions(content->topIconViews()), c.contentTargets);
  }
}

TEST(YQShareAppView, TitleFallsBackToTheDefaultAndTheTimelineTakesTheText) {
  {
    ShareWorld world;
    YQShareAppView panel(world.presenter);
    EXPECT_FALSE(panel.shareTitle) << "a title never set stays absent";
    for (const std::optional<std::string>& empty :
         {std::optional<std::string>(""), std::optional<std::string>(" \n\t"),
          std::optional<std::string>()}) {
      // A real title goes in first, so that the default seen afterwards comes from this pass and
      // not from the one before.
      panel.setShareTitle("x");
      panel.setShareTitle(empty);
      EXPECT_EQ(panel.shareTitle, "阅读分享");
    }
  }
  struct Case {
    std::optional<std::string> title;
    std::optional<std::string> text;
    std::string sentTitle;
    std::optional<std::string> titleAfter;
  };
  // The setter turns "" into the default 阅读分享. The timeline share then puts the text in place of
  // that default, but keeps the default if the text is empty too. A title of the user's own stays.
  // A title that was never set is sent as "" and stays absent, even though there is a text.
  const std::vector<Case> cases = {
      {"", "Read with me", "Read with me", "Read with me"},
      {"", "", "阅读分享", "阅读分享"},
      {"Own title", "Read with me", "Own title", "Own title"},
      {std::nullopt, "Read with me", "", std::nullopt},
  };
  for (const auto& c : cases) {
    ShareWorld world;
    world.installApps(true, false, false);
    Shown shown(world);
    // Clears the field directly, because the setter would turn an absent title into the default.
    // This is how the last case gets a title that was never set.
    shown.sheet->shareTitle.reset();
    if (c.title) shown.sheet->setShareTitle(c.title);
    shown.sheet->setShareText(c.text);
    shown.show();
    shown.tap("微信朋友圈");
    world.driver.advance(0.3);
    const auto settings = world.social->targetSettings("wxtimeline");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title, c.sentTitle);
    EXPECT_EQ(settings->link, kLink);
    // The replaced title is written back to the sheet, not only sent, so it is what a later share
    // from the same sheet starts with.
    EXPECT_EQ(shown.sheet->shareTitle, c.titleAfter);
    EXPECT_EQ(shown.lastCall().platform, "wxtimeline");
  }
}

TEST(YQShareAppView, EachTargetGetsItsSettingsAndContent) {
  ShareWorld world;
  world.installApps(true, true, true);
  Shown shown(world);
  const std::string joined = "text," + kLink;
  struct Case {
    std::string caption;
    std::string platform;
    int messageType;
  };
  for (const auto& c : std::vector<Case>{{"QQ好友", "qq", 0},
                                         {"QQ空间", "qzone", 0},
                                         {"微信好友", "wxsession", 0},
                                         {"微信朋友圈", "wxtimeline", 0}}) {
    // The same sheet is shown for every target, so anything one share changed in it would show up
    // in the next.
    shown.show();
    shown.tap(c.caption);
    world.driver.advance(0.3);
    const auto& call = shown.lastCall();
    EXPECT_EQ(call.kind, "post") << c.caption;
    EXPECT_EQ(call.post.platforms, std::vector<std::string>{c.platform});
    // No image address: the text, a comma and the link.
    EXPECT_EQ(call.post.text, joined) << c.caption;
    EXPECT_FALSE(call.post.imageURL) << c.caption;
    const auto settings = world.social->targetSettings(c.platform);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->link, kLink);
    EXPECT_EQ(settings->title, "Title");
    EXPECT_EQ(settings->messageType, c.messageType);
    // Matches wxsession and wxtimeline, the two WeChat targets; qq and qzone get no picture data.
    if (c.platform.rfind("wx", 0) == 0) {
      // The application's icon goes as the picture.
      ASSERT_TRUE(call.post.imageData) << c.caption;
      // A PNG file starts with the byte 0x89 followed by the letters PNG, so the check skips the
      // first byte.
      EXPECT_EQ(call.post.imageData->substr(1, 3), "PNG");
      EXPECT_TRUE(YQPixelImage::fromData(*call.post.imageData));
    } else {
      EXPECT_FALSE(call.post.imageData) << c.caption;
    }
  }
  // Two in a row: the link is not appended twice, the panel's text is as set.
  shown.show();
  shown.tap("QQ好友");
  world.driver.advance(0.3);
  EXPECT_EQ(shown.lastCall().post.text, joined);
  EXPECT_EQ(shown.sheet->shareText, "text");
  // Four calls from the loop and the repeated one.
  EXPECT_EQ(world.social->calls().size(), 5u);
}

TEST(YQShareAppView, WithAnImageAddressTheTextGoesAloneAndWeChatCarriesThePicture) {
  ShareWorld world;
  world.installApps(true, true, false);
  const std::string png = pngBytes();
  world.service.on("GET", "/cover.png", FakeAnswer::text(png, 200, "image/png"));
  world.service.on("GET", "/page.html", FakeAnswer::text("<html></html>", 200, "text/html"));
  world.service.on("GET", "/gone.png", FakeAnswer::empty(404));
  // A picture's head without its pixels.
  world.service.on("GET", "/cut.png", FakeAnswer::text(png.substr(0, 40), 200, "image/png"));
  Shown shown(world);
  // QQ is handed the address itself as imageURL and no data; the WeChat cases below get the bytes
  // read from the address and no imageURL.
  shown.sheet->setShareImageUrl(world.service.url("/cover.png"));
  shown.show();
  shown.tap("QQ好友");
  world.driver.advance(0.3);
  EXPECT_EQ(shown.lastCall().post.text, "text");
  EXPECT_EQ(shown.lastCall().post.imageURL, world.service.url("/cover.png"));
  EXPECT_FALSE(shown.lastCall().post.imageData);

  struct Case {
    std::string address;
    std::optional<std::string> imageData;
    // How many requests the share makes to the service: 1 for a web address, whatever comes back,
    // and 0 for an address that is refused unread.
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {world.service.url("/cover.png"), png, 1},
      // Not a picture, or not there: the share goes without one.
      {world.service.url("/page.html"), std::nullopt, 1},
      {world.service.url("/gone.png"), std::nullopt, 1},
      {world.service.url("/cut.png"), std::nullopt, 1},
      // Only web addresses are read.
      {"file:///etc/passwd", std::nullopt, 0},
      {"/cover.png", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // Both counts are taken before the share, so each case is judged by its own increase and not
    // by what earlier ones added.
    const auto before = world.service.requestCount();
    const auto callsBefore = world.social->calls().size();
    shown.sheet->setShareImageUrl(c.address);
    shown.show();
    shown.tap("微信好友");
    // The WeChat share goes out only after the picture read has ended, so advancing the animation
    // alone would not be enough here.
    world.waitForReads();
    ASSERT_EQ(world.social->calls().size(), callsBefore + 1) << c.address;
    const auto& call = shown.lastCall();
    EXPECT_EQ(call.platform, "wxsession");
    EXPECT_EQ(call.post.text, "text") << c.address;
    // A picture that was accepted arrives byte for byte as served; otherwise the field is absent,
    // and the share is still made.
    EXPECT_EQ(call.post.imageData, c.imageData) << c.address;
    EXPECT_FALSE(call.post.imageURL);
    EXPECT_EQ(world.service.requestCount() - before, c.requests) << c.address;
    // Lets the sheet finish closing before the next case shows it again.
    world.driver.advance(0.3);
  }
}

TEST(YQShareAppView, TooLargeAPictureIsNotSent) {
  ShareWorld world;
  world.installApps(true, false, false);
  std::string big = pngBytes();
  // One byte over the limit. The zeros come after a complete PNG, so the data still begins like
  // the small picture that is accepted elsewhere.
  big.resize(static_cast<std::size_t>(YQShareImageFetcher::kMaxBytes) + 1, '\0');
  world.service.on("GET", "/big.png", FakeAnswer::text(big, 200, "image/png"));
  Shown shown(world);
  shown.sheet->setShareImageUrl(world.service.url("/big.png"));
  shown.show();
  shown.tap("微信好友");
  world.waitForReads();
  // The limit costs the share its picture, not the share itself: the call is still made.
  ASSERT_EQ(world.social->calls().size(), 1u);
  EXPECT_FALSE(shown.lastCall().post.imageData);
}

TEST(YQShareAppView, WeiboTextIsCutToTheLinksAllowance) {
  struct Case {
    std::size_t linkLength;
    std::string text;
    std::string sentText;
  };
  const std::string t89(89, 'a');
  const std::string t90(90, 'b');
  const std::string t300(300, 'c');
  // 88 letters and a character outside the basic plane (two units): 90 units.
  const std::string pair = std::string(88, 'd') + "\xF0\x9F\x98\x80";
  // The allowance is 139 minus half the link length, rounded down. A link of 100 leaves 139 - 50 =
  // 89 units, so 89 letters pass and 90 lose one. In pair the cut at 89 would fall inside the last
  // character, which is therefore dropped whole, leaving 88. Links of 278 and 279 both leave 0 and
  // so no text. From 280 on there is no limit, and all 300 letters go out.
  const std::vector<Case> cases = {
      {100, t89, t89},
      {100, t90, std::string(89, 'b')},
      {100, pair, std::string(88, 'd')},
      {278, "abc", ""},
      {279, "abc", ""},
      {280, t300, t300},
      {400, t300, t300},
  };
  for (const auto& c : cases) {
    // No value means no limit; 9999 merely stands for that in the comparison.
    EXPECT_EQ(YQShareBaseView::weiboTextLimit(c.linkLength).value_or(9999),
              c.linkLength >= 280 ? 9999 : 139 - c.linkLength / 2);
    ShareWorld world;
    world.installApps(false, false, true);
    Shown shown(world);
    // The fixed beginning is 17 characters long, so the whole link has exactly linkLength
    // characters.
    const std::string link = "http://w.example/" + std::string(c.linkLength - 17, 'x');
    shown.sheet->setShareUrl(link);
    shown.sheet->setShareText(c.text);
    shown.show();
    shown.tap("微博");
    ASSERT_EQ(world.social->calls().size(), 1u);
    const auto& call = shown.lastCall();
    EXPECT_EQ(call.kind, "editor");
    EXPECT_EQ(call.platform, "sina");
    // The comma is there even when nothing is left of the text, so the 278 case sends "," followed
    // by the link.
    EXPECT_EQ(call.post.text, c.sentText + "," + link) << c.linkLength;
    EXPECT_FALSE(call.post.imageURL) << "no image address, no image resource";
  }
  // Any image address, the empty one too, goes to the editor as the image resource.
  ShareWorld world;
  world.installApps(false, false, true);
  Shown shown(world);
  for (const std::string address : {"", "http://img.example/a.png"}) {
    shown.sheet->setShareImageUrl(address);
    shown.show();
    shown.tap("微博");
    world.driver.advance(0.3);
    EXPECT_EQ(shown.lastCall().post.imageURL, address);
  }
}

TEST(YQShareAppView, CopyLinkPutsTextAndLinkOnThePasteboard) {
  ShareWorld world;
  // Without any app, copying the link is the only target offered.
  world.installApps(false, false, false);
  Shown shown(world);
  platform::Pasteboard::general().clear();
  shown.show();
  // The caption is as good a target as the icon.
  auto touch = world.driver.tap(iconNamed(shown.sheet->iconViews(), "复制链接")->iconLabel());
  ASSERT_TRUE(touch) << touch.reason;
  world.driver.settle();
  EXPECT_EQ(platform::Pasteboard::general().string(), "text," + kLink);
  EXPECT_EQ(world.driver.messages().texts(), std::vector<std::string>{"已复制链接到剪贴板"});
  // Copying goes around the share client, so no call is recorded.
  EXPECT_TRUE(world.social->calls().empty());
  world.driver.advance(2);
}

TEST(YQShareAppView, SuccessIsReportedOnlyFor200) {
  for (const int code : {200, 5052, 500, 0}) {
    ShareWorld world;
    world.installApps(true, true, true);
    world.social->scriptShareResult(code);
    // The scripted code is what the client reports back for the shares of this world, and the
    // sheet decides by it whether to show a message.
    Shown shown(world);
    // The three cover different ways out: a plain post, a post with a picture and the Weibo
    // editor.
    for (const std::string caption : {"QQ好友", "微信好友", "微博"}) {
      // Without this, the message of the previous target would be counted for this one.
      world.driver.messages().clear();
      shown.show();
      shown.tap(caption);
      world.driver.advance(0.3);
      const auto texts = world.driver.messages().texts();
      // Any other code shows no message at all, not even one about a failure.
      EXPECT_EQ(texts,
                code == 200 ? std::vector<std::string>{"分享成功"} : std::vector<std::string>{})
          << code << " " << caption;
      world.driver.advance(2);
    }
  }
}

TEST(YQShareAppView, AnIconStartsClosingBeforeTheShareAndTheWindowGoes) {
  ShareWorld world;
  world.installApps(false, true, true);
  Shown shown(world);
  std::vector<double> sheetYAtShare;
  // Records where the sheet is at the moment the client is called, which cannot be told once the
  // tap has returned.
  world.social->onShare = [&] { sheetYAtShare.push_back(shown.sheet->frame().origin.y); };
  shown.show();
  // Held weakly, so that the test does not itself keep alive the window whose release it checks.
  std::weak_ptr<platform::Window> window = shown.sheet->window();
  shown.tap("微博");
  // Already on its way down (its frame is the slide's end) when the editor opens.
  ASSERT_EQ(sheetYAtShare.size(), 1u);
  // 667 is the height of the screen, so this frame lies wholly below it.
  EXPECT_DOUBLE_EQ(sheetYAtShare[0], 667);
  // The window has to outlast the share call and goes only when the slide has ended.
  ASSERT_TRUE(shown.sheet->window());
  world.driver.advance(0.3);
  EXPECT_FALSE(shown.sheet->window());
  EXPECT_FALSE(shown.sheet->superview());
  EXPECT_FALSE(window.lock()) << "the window is released";

  // Shown again, with the same icons; the dimmed area and "取消" only close it.
  const auto icons = shown.sheet->iconViews();
  for (const bool cancel : {true, false}) {
    shown.show();
    // Compares pointers, so the sheet must keep the same icon objects and not build equal ones
    // anew.
    EXPECT_EQ(shown.sheet->iconViews(), icons);
    ASSERT_TRUE(shown.sheet->window());
    // The four icons make the sheet 324 high, with its top at 343, so a tap at y = 100 is well
    // above it.
    auto touch = cancel ? world.driver.tap(shown.sheet->cancelButton())
                        : world.driver.tap(shown.sheet->backgroundView(), {100, 100});
    ASSERT_TRUE(touch) << touch.reason;
    world.driver.advance(0.3);
    EXPECT_FALSE(shown.sheet->window());
  }
  // Still the one Weibo share from the start: neither way of closing shares anything.
  EXPECT_EQ(world.social->calls().size(), 1u);
}

TEST(YQShareAppView, EscapesTheApplicationLinkAndDropsTheScreenWeakly) {
  ShareWorld world;
  auto screen = std::make_shared<platform::ViewController>();
  auto panel = std::make_shared<YQShareAppView>(screen);
  EXPECT_EQ(panel->presentedController(), screen);
  // The sheet has no size until it is shown.
  EXPECT_EQ(panel->frame(), (platform::Rect{0, 0, 0, 0}));
  const std::string app = "syw://yw/content/detail?id=5&type=1";
  // The web address already has a query, so the application link is added with "&". It has a "?"
  // and "&" of its own, and unescaped its type=1 would read as a parameter of the web address.
  panel->setShareUrl("https://web.example/c?id=5", app);
  EXPECT_EQ(panel->shareUrl,
            "https://web.example/c?id=5&appurl=" + *YQRequest::encodeUrlString(app));
  EXPECT_EQ(panel->shareUrl->find("syw://"), std::string::npos);
  screen.reset();
  EXPECT_FALSE(panel->presentedController());
}

}  // namespace
