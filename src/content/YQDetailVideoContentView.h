#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// The fixed 16:9 cover of the video content screen: the picture under a dark mask with a play
// icon, the only part that takes a tap.
class YQDetailVideoContentView : public platform::View {
 public:
  YQDetailVideoContentView();

  const std::optional<std::string>& coverUrl() const { return coverUrl_; }
  // A different address loads the picture; the same one changes nothing.
  void setCoverUrl(const std::optional<std::string>& url);
  void setPlayVideoAction(std::function<void()> action) { playVideoAction_ = std::move(action); }
  void playGesture();

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }
  void updateConstraints() override;

 private:
  std::optional<std::string> coverUrl_;
  std::function<void()> playVideoAction_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  bool constraintsMade_ = false;
};
