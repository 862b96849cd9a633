#pragma once

#include "community/YQColumnistArticleBaseCell.h"
#include "player/YQAudioPlayView.h"

// The columnist article row of an audio article: an inline player in the place of the cover,
// so that the audio plays inside the list.
class YQColumnistArticleAudioCell : public YQColumnistArticleBaseCell {
 public:
  static constexpr double kPlayerHeight = 50;
  static std::string reuseIdentifier() { return "YQColumnistArticleAudioCell"; }

  YQColumnistArticleAudioCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<YQAudioPlayView>& playView();

  void updateWithModel(const std::shared_ptr<YQContentModel>& model) override;

 protected:
  void layoutMedia(const std::shared_ptr<platform::View>& name) override;

 private:
  std::shared_ptr<YQAudioPlayView> playView_;
};
