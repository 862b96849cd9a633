#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {
class Button;
class ViewController;
class Window;
}  // namespace platform

// One entry of a share panel's rows: the caption under the icon (also what a tap dispatches
// on) and the icon's image name.
struct YQShareIconEntry {
  std::string title;
  std::string image;
};

// What both share panels have in common: what is shared, the screen that presents the panel,
// the share targets, and one share to one target through the social-share client (or the
// pasteboard). The sheets add the look, `show` and `dismiss`.
class YQShareBaseView : public platform::View {
 public:
  // The WeChat favourite target is offered by the content sheet only.
  enum class TargetSet { App, Content };

  // The only way to make a panel: a zero frame, white, the screen kept weakly.
  explicit YQShareBaseView(const std::shared_ptr<platform::ViewController>& presentedController);
  ~YQShareBaseView() override;

  std::shared_ptr<platform::ViewController> presentedController() const {
    return presented_.lock();
  }
  void setPresentedController(const std::shared_ptr<platform::ViewController>& controller) {
    presented_ = controller;
  }

  void setShareUrl(std::optional<std::string> url) { shareUrl = std::move(url); }
  // The web link with the application link escaped after "&appurl=", so that a device with the
  // application opens it instead of the page.
  void setShareUrl(const std::string& webUrl, const std::string& schemeUrl);
  // An empty title (absent, or only white space) becomes "阅读分享".
  void setShareTitle(const std::optional<std::string>& title);
  void setShareText(std::optional<std::string> text) { shareText = std::move(text); }
  void setShareImageUrl(std::optional<std::string> url) { shareImageUrl = std::move(url); }

  virtual void show() {}
  virtual void dismiss() {}

  // The targets the device can serve now, in the order of the sheets.
  static std::vector<YQShareIconEntry> shareTargets(TargetSet set);
  // The tap on a target, by its title: settings, then the route (or the pasteboard).
  void shareToTarget(const std::string& title);

  // Routes by platform name ("qq", "qzone"; "wxsession", "wxtimeline", "wxfavorite").
  void shareWithSnsPlatform(const std::string& platformName);
  void shareToWechatPlatform(const std::string& platformName);
  void shareToSinaPlatform();

  // The Weibo text limit for a link of `linkLength` UTF-16 units; nothing means no limit.
  static std::optional<std::size_t> weiboTextLimit(std::size_t linkLength);
  // The first `units` UTF-16 units of `text`, never splitting a surrogate pair.
  static std::string prefixUtf16(const std::string& text, std::size_t units);

  // Present only while shown.
  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
  // The sheets' cancel bar and its "取消" button (absent on the bare base).
  const std::shared_ptr<platform::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }

  std::optional<std::string> shareUrl;
  std::optional<std::string> shareTitle;
  std::optional<std::string> shareText;
  std::optional<std::string> shareImageUrl;

 protected:
  static constexpr double kSlideDuration = 0.3;
  // Slides the panel up from the bottom of the screen in its own alert-level window, over a
  // dimmed screen whose tap dismisses it.
  void slideIn(double height);
  // Slides it down by `height`, then lets the window go.
  void slideOut(double height);
  // Adds the 44 pt cancel bar; its constraints come with makeCancelBarConstraints().
  void installCancelBar();
  // The bar at the bottom, the button centred in it; its top is left to the sheet.
  void makeCancelBarConstraints();

 private:
  std::string joinedText() const;
  static void reportResult(int responseCode);

  std::weak_ptr<platform::ViewController> presented_;
  // The application keeps a shown window, and the window the panel: held weakly here.
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::View> bottomView_;
  std::shared_ptr<platform::Button> cancelButton_;
};
