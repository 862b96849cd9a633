#pragma once

#include <functional>

#include "community/YQReaderClubBaseCell.h"
#include "platform/ui/ImageView.h"

// The reading-circle row of a video: the cover at the video's own proportions under a dark
// veil with a play icon; a tap on the icon hands the cover's place in the window to the feed,
// which plays the video from there.
class YQReaderClubVideoCell : public YQReaderClubBaseCell {
 public:
  static std::string reuseIdentifier() { return "YQReaderClubVideoCell"; }
  static const Gaps& gaps();

  YQReaderClubVideoCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::ImageView>& coverView();
  const std::shared_ptr<platform::View>& coverMaskView();
  const std::shared_ptr<platform::ImageView>& mediaTypeView();
  std::function<void(platform::Rect frameInWindow)> playVideoAction;
  // The placeholder the cover shows until it loads.
  const std::string& placeholderName() const { return placeholderName_; }

  // The stored cover size, or the default one (250 × 140.5; 200 × 112.5 on narrow screens).
  platform::Size coverViewSize();
  // The video's proportions with its longer side 250 (200 on narrow screens).
  static platform::Size calculateCoverViewSizeWithVideoSize(platform::Size videoSize);

  void updateWithModel(const std::shared_ptr<YQContentModel>& model) override;
  void playGesture();
  void updateConstraints() override;
  void prepareForReuse() override;
  std::string className() const override { return "YQReaderClubVideoCell"; }

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  platform::Size coverViewSize_;
  std::string placeholderName_;
};
