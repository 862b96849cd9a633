#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/YQContentVideoSources.h"
#include "content/YQDetailScreen.h"
#include "widgets/FCKPhoto.h"
#include "widgets/FCKPhotoViewDelegate.h"

class DUDurodiVideoPlayer;
class YQContentVideoPlayback;
class YQDetailImageContentCell;

// One published content (text record, pictures, article, audio; a video too when a caller
// opens it here): title, body with its handler and likes rows, related book and articles, and
// the comments, which the bottom input bar adds to. Pictures open in the photo viewer; audio
// and a video record's cover are rows of the table.
class YQContentDetailViewController : public YQDetailScreen, public FCKPhotoViewDelegate {
 public:
  static constexpr const char* kScreenClass = "YQContentDetailViewController";

  // The screen type (0 text record, 1 pictures, 2 article, 3 audio, 4 video) and the content.
  YQContentDetailViewController(int type, std::string contentId);
  ~YQContentDetailViewController() override;

  int type() const { return contentType_; }
  int contentType() const { return contentType_; }
  // The usage-statistics page of a screen type, or none.
  static std::optional<std::string> pageName(int type);

  const std::vector<std::shared_ptr<FCKPhoto>>& fckPhotos() const { return fckPhotos_; }
  const std::vector<std::shared_ptr<FCKPhoto>>& fckThumbPhotos() const { return fckThumbPhotos_; }

  // The video of a video record: the player of the last play request (none before one) and the
  // sources known so far. Only screen type 4 looks sources up.
  std::shared_ptr<DUDurodiVideoPlayer> videoPlayer() const;
  YQContentVideoSources::List source() const;
  void showVideoWithFrame(const platform::Rect& frame);
  void showPhotoBrowserAtIndex(long index);

  // Audio for screen type 3; else the video's "原始" or "高清" source, looked up when unknown.
  void offlineAction() override;
  bool isContentCanOffline() const override { return contentType_ == 3 || contentType_ == 4; }

  void viewDidLoad() override;
  void scrollViewDidScroll(platform::ScrollView&) override;

  // Photo viewer.
  long numberPhotosForPhotoView(FCKPhotoView&) override;
  FCKPhotoPtr photoForIndex(FCKPhotoView&, long index) override;
  FCKPhotoPtr thumbPhotoForIndex(FCKPhotoView&, long index) override;

 protected:
  std::shared_ptr<platform::TableView> makeTableView() override;
  void registerOwnRows(platform::TableView& table) override;
  std::string ownRowIdentifier(YQDetailRow row) const override;
  void configureOwnRow(platform::TableViewCell& cell, YQDetailRow row,
                       const platform::IndexPath& path) override;
  double ownRowHeight(YQDetailRow row, const platform::IndexPath& path) override;
  double webRowMargins() const override;
  void stopMedia() override;

 private:
  std::weak_ptr<YQContentDetailViewController> weakSelf();
  void picturesTapped(const std::vector<std::shared_ptr<platform::ImageView>>& views, long index);
  YQContentVideoPlayback& playback();

  int contentType_;
  std::vector<std::shared_ptr<FCKPhoto>> fckPhotos_;
  std::vector<std::shared_ptr<FCKPhoto>> fckThumbPhotos_;
  std::unique_ptr<YQContentVideoPlayback> playback_;
};
