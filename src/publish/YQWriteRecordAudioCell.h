#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "publish/YQWriteRecordTextEntryCell.h"

class YQWriteRecordAudioPlayView;

// The content row of an audio record: the text entry and, below it, the inline player of the
// recording, wider for a longer recording.
class YQWriteRecordAudioCell : public YQWriteRecordTextEntryCell {
 public:
  YQWriteRecordAudioCell();
  static std::string reuseIdentifier() { return "YQWriteRecordAudioCell"; }

  const std::shared_ptr<YQWriteRecordAudioPlayView>& audioPlayView() const {
    return audioPlayView_;
  }
  const std::optional<std::filesystem::path>& audioURL() const { return audioURL_; }
  void setAudioURL(const std::optional<std::filesystem::path>& url);
  const std::string& mediaDuration() const { return mediaDuration_; }
  // "minutes:seconds".
  void setMediaDuration(const std::string& text);
  double duration() const { return duration_; }
  // The gap between the player's right edge and the row's.
  double getDistanceWithDuration() const;

  void updateConstraints() override;
  std::string className() const override { return reuseIdentifier(); }

 private:
  std::shared_ptr<YQWriteRecordAudioPlayView> audioPlayView_;
  std::optional<std::filesystem::path> audioURL_;
  std::string mediaDuration_;
  double duration_ = 0;
};
