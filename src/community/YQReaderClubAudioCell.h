#pragma once

#include "community/YQReaderClubBaseCell.h"
#include "player/YQWriteRecordAudioPlayView.h"

// The reading-circle row of a recording: an inline audio bar that plays by itself and grows
// with the recording's length.
class YQReaderClubAudioCell : public YQReaderClubBaseCell {
 public:
  static constexpr double kBarHeight = 35;
  static std::string reuseIdentifier() { return "YQReaderClubAudioCell"; }
  static const Gaps& gaps();

  YQReaderClubAudioCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<YQWriteRecordAudioPlayView>& playView();
  double audioDistance() const { return audioDistance_; }
  // The bar's right inset for a duration text "minutes:seconds": from 150 (narrow screens) or
  // 205 under a minute down to 88 from five minutes on; 180 without a ":".
  static double getDistanceWithDuration(const std::optional<std::string>& duration);

  void updateWithModel(const std::shared_ptr<YQContentModel>& model) override;
  void updateConstraints() override;
  void prepareForReuse() override;
  std::string className() const override { return "YQReaderClubAudioCell"; }

 private:
  std::shared_ptr<YQWriteRecordAudioPlayView> playView_;
  double audioDistance_ = 0;
};
