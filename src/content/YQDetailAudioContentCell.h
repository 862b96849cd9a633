#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"
#include "player/YQAudioPlayView.h"

// The inline player of an audio content. The play view plays, pauses and stops by itself.
class YQDetailAudioContentCell : public platform::TableViewCell {
 public:
  YQDetailAudioContentCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailAudioContentCell"; }
  std::string className() const override { return reuseIdentifier(); }

  const std::optional<std::string>& audioUrl() const { return audioUrl_; }
  // A different address (a stored nothing differs from everything) goes to the play view; the
  // same one changes nothing, so a playing audio keeps playing.
  void setAudioUrl(const std::optional<std::string>& url);
  const std::optional<std::string>& duration() const { return duration_; }
  void setDuration(const std::optional<std::string>& duration);
  const std::shared_ptr<YQAudioPlayView>& playView();

  using TableViewCell::updateConstraints;
  void updateConstraints() override;

 private:
  bool hasAudioUrl_ = false;
  bool hasDuration_ = false;
  std::optional<std::string> audioUrl_;
  std::optional<std::string> duration_;
  std::shared_ptr<YQAudioPlayView> playView_;
};
