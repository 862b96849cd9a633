#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

// A row of the track list: the title, a lock for an item that must be bought, and an animated
// playing mark with the title in the theme colour for the item that plays.
class YQMusicPlayerMusicListCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQMusicPlayerMusicListCell"; }

  YQMusicPlayerMusicListCell(platform::TableViewCellStyle style, std::string identifier);

  const std::optional<std::string>& musicName() const { return musicName_; }
  void setMusicName(const std::optional<std::string>& name);
  bool invisible() const { return invisible_; }
  void setInvisible(bool invisible);
  bool isPlaying() const { return isPlaying_; }
  void setIsPlaying(bool playing);

  const std::shared_ptr<platform::Label>& musicLabel() const { return musicLabel_; }
  const std::shared_ptr<platform::ImageView>& playingView() const { return playingView_; }
  const std::shared_ptr<platform::ImageView>& lockedView() const { return lockedView_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  void prepareForReuse() override;
  std::string className() const override { return "YQMusicPlayerMusicListCell"; }

 private:
  void render();

  std::optional<std::string> musicName_;
  bool invisible_ = false;
  bool isPlaying_ = false;
  std::shared_ptr<platform::Label> musicLabel_;
  std::shared_ptr<platform::ImageView> playingView_;
  std::shared_ptr<platform::ImageView> lockedView_;
  std::shared_ptr<platform::View> lineView_;
};
