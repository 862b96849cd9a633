/*
 * Shares one link, with its title, text and picture, to a chosen app or the pasteboard, and moves
 * the panel offering that choice in and out of its own window. One table of targets serves both
 * ends: shareTargets() turns it into captions and icons, and the tapped caption comes back to
 * shareToTarget(), which finds the same entry and takes its route. The share fields are read at
 * that tap, so they must be set before it. slideIn() and slideOut() share the window and the
 * dimming view, and a slide-out that ends after a new show leaves the new pair alone.
 */
#include "share/YQShareBaseView.h"

#include <algorithm>

#include "foundation/YQPixelImage.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Folders.h"
#include "platform/base/Text.h"
#include "platform/services/SocialShareClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "service/YQRequest.h"
#include "share/YQShareImageFetcher.h"

namespace {
using App = platform::SocialShareClient::App;

// Direct and WeChat need the target settings stored before they post; the other two return before
// that step.
enum class Route { Direct, WeChat, WeiboEditor, Pasteboard };

// The share targets, in the order both sheets offer them.
struct ShareTarget {
  // Also the key a tap is looked up by, so it must be unique in the table: the search stops at the
  // first match.
  const char* title;
  const char* image;
  std::optional<App> app;  // offered only while this application is installed
  const char* platformName;
  Route route;
  bool contentSheetOnly;
};

const std::vector<ShareTarget>& allTargets() {
  static const std::vector<ShareTarget> targets = {
      {"微信朋友圈", "public-share-wechat-timeline", App::WeChat, "wxtimeline", Route::WeChat,
       false},
      {"微信好友", "public-share-wechat", App::WeChat, "wxsession", Route::WeChat, false},
      {"QQ好友", "public-share-qq", App::QQ, "qq", Route::Direct, false},
      {"QQ空间", "public-share-qqzone", App::QQ, "qzone", Route::Direct, false},
      {"微博", "public-share-weibo", App::Weibo, "sina", Route::WeiboEditor, false},
      {"微信收藏", "public-share-wechat-favorite", App::WeChat, "wxfavorite", Route::WeChat, true},
      {"复制链接", "public-share-copy-url", std::nullopt, "", Route::Pasteboard, false},
  };
  return targets;
}

// Doubles as a marker: shareToTarget() compares the title with this value to see whether a better
// one is needed for the WeChat timeline.
const char kDefaultTitle[] = "阅读分享";

// The application's icon as PNG bytes: the resource picture when there is one, else a plain
// square of the icon's size in the theme colour.
std::string appIconPNG() {
  if (auto file =
          YQPixelImage::fromFile(platform::Folders::resource("images/public-appicon.png"))) {
    return file->pngData();
  }
  const auto icon = platform::Image::named("public-appicon");
  // Pixels, not points, because the square is built pixel by pixel; 60 by 60 serves when the named
  // image is absent too.
  const auto size = icon ? icon->pixelSize() : platform::Size{60, 60};
  const auto color = yq_themeColor();
  // Colour parts run from 0 to 1 and the cast drops the fraction, so 0.5 becomes 127.
  return YQPixelImage::filled(static_cast<int>(size.width), static_cast<int>(size.height),
                              static_cast<uint8_t>(color.red * 255),
                              static_cast<uint8_t>(color.green * 255),
                              static_cast<uint8_t>(color.blue * 255))
      ->pngData();
}
}  // namespace

YQShareBaseView::YQShareBaseView(
    const std::shared_ptr<platform::ViewController>& presentedController)
    : View(platform::Rect{0, 0, 0, 0}), presented_(presentedController) {
  setBackgroundColor(platform::Color::white());
}

YQShareBaseView::~YQShareBaseView() = default;

// `webUrl` must already have a query part, since the application link is joined on with "&". If
// escaping gives nothing, the result ends in "&appurl=".
void YQShareBaseView::setShareUrl(const std::string& webUrl, const std::string& schemeUrl) {
  shareUrl = platform::Text::format("%@&appurl=%@",
                                    {webUrl, YQRequest::encodeUrlString(schemeUrl).value_or("")});
}

void YQShareBaseView::setShareTitle(const std::optional<std::string>& title) {
  shareTitle = YQTool::isEmptyString(title) ? std::string(kDefaultTitle) : *title;
}

std::vector<YQShareIconEntry> YQShareBaseView::shareTargets(TargetSet set) {
  auto& client = platform::SocialShareClient::shared();
  std::vector<YQShareIconEntry> entries;
  for (const auto& target : allTargets()) {
    if (target.contentSheetOnly && set != TargetSet::Content) continue;
    // A target with no app passes on every device, so "复制链接" is still offered when none of the
    // apps is installed.
    if (target.app && !client.isInstalled(*target.app)) continue;
    entries.push_back({target.title, target.image});
  }
  return entries;
}

std::string YQShareBaseView::joinedText() const {
  // A text never set is written as nothing.
  return shareText.value_or("") + "," + shareUrl.value_or("");
}

void YQShareBaseView::shareToTarget(const std::string& title) {
  const auto& targets = allTargets();
  const auto target = std::find_if(targets.begin(), targets.end(),
                                   [&](const ShareTarget& t) { return title == t.title; });
  // A caption that is not in the table does nothing.
  if (target == targets.end()) return;
  auto& client = platform::SocialShareClient::shared();
  const std::string platformName = target->platformName;
  switch (target->route) {
    case Route::Pasteboard:
      platform::Pasteboard::general().setString(joinedText());
      YQTool::showCompleteMessage("已复制链接到剪贴板", nullptr);
      return;
    case Route::WeiboEditor:
      shareToSinaPlatform();
      return;
    case Route::Direct:
    case Route::WeChat:
      break;
  }
  // For the timeline the share text replaces the default title. The new title is stored, so later
  // shares from this panel use it too. A title that was never set differs from the default and
  // goes out empty.
  if (platformName == "wxtimeline" && shareTitle == kDefaultTitle &&
      !YQTool::isEmptyString(shareText)) {
    setShareTitle(shareText);
  }
  platform::ShareTargetSettings settings;
  settings.link = shareUrl.value_or("");
  settings.title = shareTitle.value_or("");
  settings.messageType = 0;
  // Title and link travel in these settings, while the post built by either route holds only text
  // and picture, so they must be in place before it is sent.
  client.setTargetSettings(platformName, settings);
  if (target->route == Route::Direct) {
    shareWithSnsPlatform(platformName);
  } else {
    shareToWechatPlatform(platformName);
  }
}

void YQShareBaseView::reportResult(int responseCode) {
  // Any other code ends the share without a message.
  if (responseCode == platform::SocialShareClient::kSuccess) {
    YQTool::showCompleteMessage("分享成功", nullptr);
  }
}

void YQShareBaseView::shareWithSnsPlatform(const std::string& platformName) {
  platform::SharePost post;
  post.platforms = {platformName};
  // Without a picture the link is written into the text. With one, the text stands alone and the
  // link reaches the target only through the settings shareToTarget() stored.
  if (YQTool::isEmptyString(shareImageUrl)) {
    post.text = joinedText();
  } else {
    post.text = shareText.value_or("");
    post.imageURL = shareImageUrl;
  }
  platform::SocialShareClient::shared().post(post, presentedController().get(), reportResult);
}

void YQShareBaseView::shareToWechatPlatform(const std::string& platformName) {
  platform::SharePost post;
  post.platforms = {platformName};
  // Held weakly so that a slow download does not keep a closed screen alive; the post then gets a
  // null presenter.
  std::weak_ptr<platform::ViewController> presenter = presented_;
  if (YQTool::isEmptyString(shareImageUrl)) {
    post.text = joinedText();
    // With no picture of its own, the share carries the application's icon.
    post.imageData = appIconPNG();
    platform::SocialShareClient::shared().post(post, presentedController().get(), reportResult);
    return;
  }
  post.text = shareText.value_or("");
  // The post waits for the picture; the panel itself is not needed any more.
  YQShareImageFetcher::fetch(*shareImageUrl, [post, presenter](std::optional<std::string> data) {
    auto share = post;
    // A failed fetch gives nothing here, and the post is still sent, just without picture data.
    share.imageData = std::move(data);
    platform::SocialShareClient::shared().post(share, presenter.lock().get(), reportResult);
  });
}

// Half the link's length and one unit for the comma come off 140. A link of 40 units leaves 139 -
// 20 = 119 for the text; one of 278 leaves 0. The check on `half` comes first because the unsigned
// subtraction would wrap round to a huge limit.
std::optional<std::size_t> YQShareBaseView::weiboTextLimit(std::size_t linkLength) {
  const std::size_t half = linkLength / 2;
  if (half > 139) return std::nullopt;
  return 139 - half;
}

// Walks whole UTF-8 characters, counting the UTF-16 units each would take. For "a😀b" and 2 units,
// "a" makes 1 and the emoji would make 3, so the result is "a".
std::string YQShareBaseView::prefixUtf16(const std::string& text, std::size_t units) {
  std::size_t counted = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Four-byte characters are a surrogate pair: both units or neither.
    const std::size_t width = bytes == 4 ? 2 : 1;
    if (counted + width > units) break;
    counted += width;
    // Keeps the index inside the text when its last character is cut short.
    i = std::min(text.size(), i + bytes);
  }
  return text.substr(0, i);
}

void YQShareBaseView::shareToSinaPlatform() {
  const std::string link = shareUrl.value_or("");
  std::string text = shareText.value_or("");
  // Only the text is shortened, before the comma and link are joined on, so the link stays whole.
  // With a 40-unit link, a text of 200 units is cut to 119.
  if (const auto limit = weiboTextLimit(platform::Text::utf16Length(link))) {
    if (platform::Text::utf16Length(text) > *limit) text = prefixUtf16(text, *limit);
  }
  platform::SocialShareClient::shared().showEditor("sina", text + "," + link, shareImageUrl,
                                                   presentedController().get(), reportResult);
}

// The panel must already be owned by a shared_ptr, or shared_from_this() fails.
void YQShareBaseView::slideIn(double height) {
  // Shown again while shown: the earlier window and its dimming go first.
  if (auto earlier = window_.lock()) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    earlier->setHidden(true);
  }
  const auto screen = platform::Display::main().bounds();
  auto window = std::make_shared<platform::Window>(screen);
  window_ = window;
  window->setWindowLevel(platform::WindowLevel::Alert);
  // Visible over everything, but not key: messages and alerts stay on the application's window.
  window->setHidden(false);
  backgroundView_ = std::make_shared<platform::View>(screen);
  backgroundView_->setBackgroundColor(platform::Color::white(0, 0.4));
  auto self = std::static_pointer_cast<YQShareBaseView>(shared_from_this());
  // The panel owns the dimming view, which owns this recognizer; a strong pointer in the callback
  // would close the circle and none of them would be freed.
  std::weak_ptr<YQShareBaseView> weak = self;
  backgroundView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto panel = weak.lock()) panel->dismiss();
      }));
  window->addSubview(backgroundView_);
  // Added after the dimming view, so that the panel lies above it.
  window->addSubview(self);
  // Starts just below the screen: on one 667 pt high, a panel of 293.5 moves from y = 667 to
  // 373.5.
  setFrame({0, screen.height(), screen.width(), height});
  // Lays the content out at the starting place, so that the animation moves a finished panel
  // instead of also animating its first layout.
  layoutIfNeeded();
  platform::View::animate(
      kSlideDuration,
      [weak, screen, height] {
        if (auto panel = weak.lock()) {
          panel->setFrame({0, screen.height() - height, screen.width(), height});
        }
      },
      [weak](bool) {
        if (auto panel = weak.lock()) {
          panel->setNeedsLayout();
          panel->layoutIfNeeded();
        }
      });
}

void YQShareBaseView::slideOut(double height) {
  auto window = window_.lock();
  // Not shown, or already let go: there is nothing to slide.
  if (!window) return;
  // Held strongly by both closures, so the panel lives until the slide ends even if its screen has
  // dropped it.
  auto self = std::static_pointer_cast<YQShareBaseView>(shared_from_this());
  const auto start = frame();
  // What this slide lets go; a show in between makes a new window that stays.
  auto background = backgroundView_;
  std::weak_ptr<platform::Window> weakWindow = window;
  platform::View::animate(
      kSlideDuration,
      [self, start, height] {
        self->setFrame({start.origin.x, start.origin.y + height, start.width(), start.height()});
      },
      [self, weakWindow, background](bool) {
        auto window = weakWindow.lock();
        if (!window) return;
        // After a new show the panel sits in another window and must not be pulled out of it.
        if (self->superview() == window) self->removeFromSuperview();
        if (background) background->removeFromSuperview();
        window->setHidden(true);
        // Cleared only if it is still the view this slide began with; a newer show has put its own
        // here.
        if (self->backgroundView_ == background) self->backgroundView_.reset();
      });
}

// Call this before makeCancelBarConstraints(), which uses both views made here. The tap goes to
// the virtual dismiss(), so each sheet closes in its own way.
void YQShareBaseView::installCancelBar() {
  bottomView_ = std::make_shared<platform::View>();
  bottomView_->setBackgroundColor(platform::Color::rgb(0xEB, 0xEB, 0xEB));
  cancelButton_ = platform::Button::make();
  cancelButton_->setAttributedTitle(YQTool::attrString(
      "取消", platform::Color::rgb(0x33, 0x33, 0x33), platform::Font::system(17)));
  // The button lives in the sheet and is tapped only while the sheet is shown.
  cancelButton_->addTarget([this](platform::Control&) { dismiss(); },
                           platform::ControlEventTouchUpInside);
  addSubview(bottomView_);
  bottomView_->addSubview(cancelButton_);
}

// Call once per panel, as every call adds the constraints again.
void YQShareBaseView::makeCancelBarConstraints() {
  bottomView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
    make.height().equalTo(44);
  });
  cancelButton_->makeConstraints([](platform::ConstraintMaker& make) {
    make.center().equalTo(platform::Point{0, 0});
    make.size().equalTo(platform::Size{60, 34});
  });
}
