#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {
class ViewController;
}

// The cover of a video content with a play icon; a tap on the icon asks the screen to play
// the video where the row stands.
class YQDetailVideoContentCell : public platform::TableViewCell {
 public:
  using PlayVideoAction = std::function<void(const platform::Rect& frame)>;

  YQDetailVideoContentCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailVideoContentCell"; }
  std::string className() const override { return reuseIdentifier(); }

  const std::optional<std::string>& coverUrl() const { return coverUrl_; }
  // A different address loads the cover; the same one changes nothing.
  void setCoverUrl(const std::optional<std::string>& url);
  void setPlayVideoAction(PlayVideoAction action) { playVideoAction_ = std::move(action); }
  // The presenting screen (kept weakly; the video playback uses it).
  void setPresentedController(const std::shared_ptr<platform::ViewController>& screen) {
    presented_ = screen;
  }
  std::shared_ptr<platform::ViewController> presentedController() const {
    return presented_.lock();
  }

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }
  void playGesture();

  using TableViewCell::updateConstraints;
  void updateConstraints() override;

 private:
  std::optional<std::string> coverUrl_;
  PlayVideoAction playVideoAction_;
  std::weak_ptr<platform::ViewController> presented_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
};
