#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/media/AffineTransform.h"
#include "platform/media/PhotoAsset.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/PhotoPickerController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "publish/YQRecordPublisher.h"
#include "publish/YQRelateBookViewControllerDelegate.h"
#include "publish/YQWriteRecordViewControllerDelegate.h"

class YQPixelImage;

// The record composer: one record of one kind (0 text, 1 photos, 2 video, 3 audio) with its
// text, its medium, the child and reading-circle switches and a related book.
class YQWriteRecordViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public platform::ImagePickerControllerDelegate,
                                    public platform::PhotoPickerControllerDelegate,
                                    public platform::PhotoBrowserDataSource,
                                    public YQRelateBookViewControllerDelegate {
 public:
  static constexpr const char* kPageName = "content.writeRecord";

  explicit YQWriteRecordViewController(long recordType = 0);
  ~YQWriteRecordViewController() override;

  // What the menu hands over.
  long recordType = 0;
  platform::Observable<std::vector<platform::PhotoAsset>> assets;
  std::optional<std::filesystem::path> fileUrl;
  std::optional<std::string> durationFormat;
  std::optional<std::string> relateBabyId;
  std::optional<std::string> isbn_id;
  std::optional<std::string> bookname;
  std::shared_ptr<YQWriteRecordViewControllerDelegate> recordDelegate() const {
    return recordDelegate_.lock();
  }
  void setRecordDelegate(std::weak_ptr<YQWriteRecordViewControllerDelegate> delegate) {
    recordDelegate_ = std::move(delegate);
  }

  // What the person has entered.
  platform::Observable<std::optional<std::string>> twitter;
  bool bindBaby = true;
  bool bindReaderClub = true;
  // The video's cover as shown; set through setCover, which keeps the pixels that are uploaded.
  platform::ImagePtr mediaCoverImage;
  // The preferred transform of the video's first video track.
  platform::AffineTransform videoTransform;

  // The table's row keys by section.
  std::vector<std::vector<std::string>> keysArray() const;
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::BarButtonItem>& cancelItem();
  const std::shared_ptr<platform::BarButtonItem>& doneItem();
  std::shared_ptr<platform::PhotoBrowser> photoBroswer() const { return photoBroswer_.lock(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The cover of a video record: shown as `mediaCoverImage`, uploaded from these pixels.
  void setCover(std::shared_ptr<YQPixelImage> cover);
  const std::shared_ptr<YQPixelImage>& coverPixels() const { return coverPixels_; }

  // The steps of "发表", made on first use; it keeps what a press builds.
  const std::shared_ptr<YQRecordPublisher>& publisher();

  void cancelAction();
  // "发表": hands what has been entered to the publisher, with both buttons disabled until the
  // press ends.
  void doneAction();
  // What the composer holds now, as a press would hand it over.
  YQRecordPublisher::Draft shownDraft() const;
  // Ends the watch over the text and the photos and tells the record delegate the outcome of
  // a publish call.
  void reportCommit(bool success);
  void deletePhotoAction();

  // The duration text of a video: minutes (hours dropped) and seconds, a fraction counting as
  // one more second.
  static std::string videoDurationText(double seconds);
  // How a frame of a track with `transform` is turned to stand upright.
  static platform::ImageOrientation coverOrientation(const platform::AffineTransform& transform);
  // The height of the photo row for these photos, measured on one row kept for the process.
  static double photoRowHeight(const std::vector<platform::PhotoAsset>& photos, double width);

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int section) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  void imagePickerDidFinishPicking(platform::ImagePickerController&,
                                   const platform::PickedMedia&) override;
  bool photoPickerShouldSelectAsset(platform::PhotoPickerController&,
                                    const platform::PhotoAsset&) override;
  void photoPickerDidFinishPicking(platform::PhotoPickerController&,
                                   const std::vector<platform::PhotoAsset>&) override;
  long numberOfPhotosInPhotoBrowser(platform::PhotoBrowser&) override;
  platform::ImagePtr photoAtIndex(platform::PhotoBrowser&, long index) override;
  void relateBookViewController(YQRelateBookViewController&, const nlohmann::json& book) override;

  std::string className() const override { return "YQWriteRecordViewController"; }

 private:
  std::shared_ptr<YQWriteRecordViewController> self();
  void prepareVideo();
  void setDoneEnabled(bool enabled);
  void observeEntries();
  void stopObserving();
  void showAddPhotoSheet();
  void showPhotoBrowser(long index);
  void showChangeCover();
  void abandon();
  void setPressEnabled(bool enabled);

  std::weak_ptr<YQWriteRecordViewControllerDelegate> recordDelegate_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::BarButtonItem> cancelItem_;
  std::shared_ptr<platform::BarButtonItem> doneItem_;
  std::weak_ptr<platform::PhotoBrowser> photoBroswer_;
  std::optional<platform::Observable<std::optional<std::string>>::ObservationId> twitterWatch_;
  std::optional<platform::Observable<std::vector<platform::PhotoAsset>>::ObservationId>
      assetsWatch_;
  std::shared_ptr<YQPixelImage> coverPixels_;
  std::shared_ptr<YQRecordPublisher> publisher_;
};
