#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "player/DUDurodiAlbumsModel.h"

// A row of the episode list: number, title, a lock for an episode that must be bought, and the
// current episode in the theme colour (the lock decides first).
class DUDurodiAlbumCell : public platform::TableViewCell {
 public:
  static constexpr double kRowHeight = 59;
  static std::string reuseIdentifier() { return "DUDurodiAlbumCell"; }

  DUDurodiAlbumCell(platform::TableViewCellStyle style, std::string identifier);

  const std::shared_ptr<DUDurodiAlbumsModel>& album() const { return album_; }
  void setAlbum(std::shared_ptr<DUDurodiAlbumsModel> album);
  bool isCurrentAlbum() const { return isCurrentAlbum_; }
  void setIsCurrentAlbum(bool current);
  long index() const { return index_; }
  void setIndex(long index);

  const std::shared_ptr<platform::Label>& numLabel() const { return numLabel_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ImageView>& lockedView() const { return lockedView_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  void prepareForReuse() override;

 private:
  void updateViews();

  std::shared_ptr<DUDurodiAlbumsModel> album_;
  bool isCurrentAlbum_ = false;
  long index_ = 0;
  std::shared_ptr<platform::Label> numLabel_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::ImageView> lockedView_;
  std::shared_ptr<platform::View> lineView_;
};
