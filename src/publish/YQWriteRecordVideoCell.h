#pragma once

#include <functional>
#include <memory>
#include <string>

#include "publish/YQWriteRecordTextEntryCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// The content row of a video record: the text entry and, below it, the cover (a tap asks to
// change it) with the video's duration beside it.
class YQWriteRecordVideoCell : public YQWriteRecordTextEntryCell {
 public:
  YQWriteRecordVideoCell();
  static std::string reuseIdentifier() { return "YQWriteRecordVideoCell"; }

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& changeCoverLabel() const { return changeCoverLabel_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::string& mediaDuration() const { return mediaDuration_; }
  void setMediaDuration(const std::string& text);
  std::function<void()> changeCoverAction;
  void didChangeCoverImage();

  void updateConstraints() override;
  std::string className() const override { return reuseIdentifier(); }

 private:
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> changeCoverLabel_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::string mediaDuration_;
  bool mediaConstrained_ = false;
};
