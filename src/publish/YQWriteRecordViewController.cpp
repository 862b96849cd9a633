/*
 * Runs the composer of a text, photo, video or audio record, from the first edit to the outcome of
 * publishing. keysArray decides which rows the table has; cellForRowAtIndexPath wires them so that
 * edits land in the controller's fields, which hold the draft. Changes of the text or the asset
 * list drive the done item. A press on it hands a copy of the fields to the publisher, whose
 * callbacks bring back a redrawn cover, an exported file or the result, and the result goes on to
 * the delegate.
 */
#include "publish/YQWriteRecordViewController.h"

#include <utility>

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "publish/YQDurationText.h"
#include "publish/YQRecordPublisher.h"
#include "publish/YQRecordVideoChangeCoverViewController.h"
#include "publish/YQRelateBookViewController.h"
#include "publish/YQWirteRecordMediaCell.h"
#include "publish/YQWriteRecordAudioCell.h"
#include "publish/YQWriteRecordBookCell.h"
#include "publish/YQWriteRecordPhotos.h"
#include "publish/YQWriteRecordSwitchCell.h"
#include "publish/YQWriteRecordTextAndPhotoCell.h"
#include "publish/YQWriteRecordTextCell.h"
#include "publish/YQWriteRecordVideoCell.h"
#include "records/YQUserModel.h"

namespace {

// These strings are row keys, and the two switch keys are also the titles shown, so changing one
// changes what the person reads.
constexpr const char* kBindBaby = "关联宝宝";
constexpr const char* kReaderClub = "阅读圈可见";
constexpr const char* kRelatedBook = "相关书籍";

// Title and first row key of each record type.
struct RecordKind {
  const char* title;
  const char* key;
};
// Indexed by recordType, so the order matters: 0 is text, 1 photos, 2 video and 3 audio.
const RecordKind kKinds[] = {
    {"写文字", "说说"}, {"照片", "图文"}, {"视频", "视频"}, {"音频", "音频"}};

// A type outside 0 to 3 gives null; the composer then has no title and falls back to the text row.
const RecordKind* kindOf(long type) { return type >= 0 && type < 4 ? &kKinds[type] : nullptr; }

// Registers a row class under the same identifier that cellForRowAtIndexPath dequeues it by.
template <class Cell>
void registerRow(platform::TableView& table) {
  table.registerCellClass<Cell>(Cell::reuseIdentifier());
}

}  // namespace

YQWriteRecordViewController::YQWriteRecordViewController(long type) : recordType(type) {}

YQWriteRecordViewController::~YQWriteRecordViewController() = default;

// Works only while a shared_ptr owns the controller, so it must not be called from the
// constructor.
std::shared_ptr<YQWriteRecordViewController> YQWriteRecordViewController::self() {
  return std::static_pointer_cast<YQWriteRecordViewController>(shared_from_this());
}

// Computed afresh on each call, so the section and row counts, cells and heights all follow the
// same rule. There are three sections: content, switches, book. For a photo record an ordinary
// user gets 1, 2 and 1 rows; a columnist, who has no reader club switch, gets 1, 1 and 1.
std::vector<std::vector<std::string>> YQWriteRecordViewController::keysArray() const {
  const auto* kind = kindOf(recordType);
  std::vector<std::string> switches = {kBindBaby};
  auto user = YQGlobalConfig::user();
  if (!(user && user->is_columnist == "1")) switches.push_back(kReaderClub);
  return {{kind ? kind->key : kKinds[0].key}, switches, {kRelatedBook}};
}

const std::shared_ptr<platform::BarButtonItem>& YQWriteRecordViewController::cancelItem() {
  if (!cancelItem_) {
    // The controller owns the item and the item owns the block; a strong reference here would keep
    // both alive for good.
    std::weak_ptr<YQWriteRecordViewController> weak = self();
    cancelItem_ = platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::Cancel,
                                                          [weak](platform::BarButtonItem&) {
                                                            if (auto composer = weak.lock())
                                                              composer->cancelAction();
                                                          });
  }
  return cancelItem_;
}

const std::shared_ptr<platform::BarButtonItem>& YQWriteRecordViewController::doneItem() {
  if (!doneItem_) {
    std::weak_ptr<YQWriteRecordViewController> weak = self();
    doneItem_ = platform::BarButtonItem::withTitle("发表", platform::BarButtonItemStyle::Plain,
                                                   [weak](platform::BarButtonItem&) {
                                                     if (auto composer = weak.lock())
                                                       composer->doneAction();
                                                   });
    // A text record starts empty, so its item starts disabled until text is entered. This comes
    // after doneItem_ is set because setDoneEnabled uses that field directly.
    setDoneEnabled(recordType != 0);
  }
  return doneItem_;
}

// Needs doneItem_ to exist; viewDidLoad sees to that by calling doneItem() before it starts
// observing. The title's colour is dimmed by hand to half opacity along with the disabled state.
void YQWriteRecordViewController::setDoneEnabled(bool enabled) {
  platform::TextAttributes look;
  look.font = platform::Font::system(17);
  look.foregroundColor = platform::Color::rgb(255, 112, 112, enabled ? 1.0 : 0.5);
  doneItem_->setTitleTextAttributes(look, platform::ControlStateNormal);
  doneItem_->setEnabled(enabled);
}

void YQWriteRecordViewController::viewDidLoad() {
  navigationItem()->setLeftBarButtonItem(cancelItem());
  navigationItem()->setRightBarButtonItem(doneItem());
  const auto* kind = kindOf(recordType);
  setTitle(kind ? std::optional<std::string>(kind->title) : std::nullopt);
  // Both choices start on, before the table exists, so the first switch rows already show them.
  bindReaderClub = true;
  bindBaby = true;

  auto me = self();
  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->setDataSource(me);
  tableView_->setDelegate(me);
  registerRow<YQWriteRecordTextCell>(*tableView_);
  registerRow<YQWriteRecordTextAndPhotoCell>(*tableView_);
  registerRow<YQWriteRecordAudioCell>(*tableView_);
  registerRow<YQWriteRecordVideoCell>(*tableView_);
  registerRow<YQWirteRecordMediaCell>(*tableView_);
  registerRow<YQWriteRecordSwitchCell>(*tableView_);
  registerRow<YQWriteRecordBookCell>(*tableView_);
  view()->addSubview(tableView_);

  if (recordType == 2) prepareVideo();
  observeEntries();
}

void YQWriteRecordViewController::viewWillAppear(bool) {
  // The screen before may have hidden the bar, and without it the cancel and done items could not
  // be reached.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQWriteRecordViewController::viewWillDisappear(bool) {
  // Must name the same page as the begin call in viewWillAppear, so that the two form a pair.
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

std::string YQWriteRecordViewController::videoDurationText(double seconds) {
  return yq_durationText(seconds);
}

// Only the four turning and scaling terms count, and they are compared exactly. A transform
// without a turn but with a scale of 2, (2, 0, 0, 2), matches none of the tests and ends as Right.
platform::ImageOrientation YQWriteRecordViewController::coverOrientation(
    const platform::AffineTransform& t) {
  if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0) return platform::ImageOrientation::Left;
  if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1) return platform::ImageOrientation::Up;
  if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1) return platform::ImageOrientation::Down;
  // A quarter turn (0, 1, −1, 0) and anything unknown.
  return platform::ImageOrientation::Right;
}

// Fills durationFormat, videoTransform and the cover in turn, and stops at the first thing it
// lacks while keeping what it has. No file sets nothing; a file without a video track gets a
// duration but no cover.
void YQWriteRecordViewController::prepareVideo() {
  if (!fileUrl) return;
  auto asset = platform::MovieAsset::assetWithURL(*fileUrl);
  // An unreadable file counts as 0 seconds, so the duration text is still set.
  const double seconds = asset->isReadable() ? asset->durationSeconds() : 0;
  durationFormat = videoDurationText(seconds);
  const auto tracks = asset->tracksWithMediaType(platform::MediaType::Video);
  if (tracks.empty()) return;
  // Kept beyond this method because showChangeCover passes it to the cover picker.
  videoTransform = tracks.front().preferredTransform;
  platform::AssetImageGenerator generator(asset);
  // The first cover is the middle frame: for a clip of 10 seconds, the one at 5.
  auto frame = generator.copyImageAtTime(platform::MediaTime::seconds(seconds / 2, 600));
  if (!frame) return;
  // The cover stands upright: a quarter-turned track gives a picture turned on its side.
  setCover(YQRecordVideoChangeCoverViewController::imageOfFrame(*frame,
                                                                coverOrientation(videoTransform)));
}

// Sets the pixels for the draft and the image for the row together, so that what is shown and what
// is published stay the same cover. A null cover clears both. The row itself has to be reloaded by
// the caller.
void YQWriteRecordViewController::setCover(std::shared_ptr<YQPixelImage> cover) {
  coverPixels_ = std::move(cover);
  // Its pixels are drawn: a cover of a size alone showed nothing.
  mediaCoverImage = coverPixels_ ? coverPixels_->shownImage() : nullptr;
}

// Watches only what can change whether the record may be sent: the text for type 0, the photos for
// type 1. Video and audio records are not watched, and their done item starts enabled.
void YQWriteRecordViewController::observeEntries() {
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  if (recordType == 0) {
    twitterWatch_ = twitter.observe(
        self(), [weak](const std::optional<std::string>& text, const std::optional<std::string>&) {
          if (auto composer = weak.lock()) composer->setDoneEnabled(text && !text->empty());
        });
  } else if (recordType == 1) {
    assetsWatch_ = assets.observe(self(), [weak](const std::vector<platform::PhotoAsset>& now,
                                                 const std::vector<platform::PhotoAsset>& before) {
      auto composer = weak.lock();
      // Only a longer list enables the item. Going from one photo to none is handled in
      // deletePhotoAction, which disables it itself.
      if (composer && now.size() > before.size()) composer->setDoneEnabled(true);
    });
  }
}

// Clearing the tokens makes a second call harmless, which matters because both reportCommit and
// abandon come through here.
void YQWriteRecordViewController::stopObserving() {
  if (twitterWatch_) twitter.removeObservation(*twitterWatch_);
  if (assetsWatch_) assets.removeObservation(*assetsWatch_);
  twitterWatch_.reset();
  assetsWatch_.reset();
}

// Passes the outcome on without closing the composer; that is left to the delegate. With no
// delegate the result goes nowhere.
void YQWriteRecordViewController::reportCommit(bool success) {
  stopObserving();
  if (auto listener = recordDelegate()) listener->writeRecordViewController(*this, success);
}

// Nothing is given up yet: the draft is dropped only when the second button calls abandon.
void YQWriteRecordViewController::cancelAction() {
  auto alert = platform::AlertController::make("你确定要放弃本次编辑吗？", std::nullopt);
  alert->addAction(
      platform::AlertAction::make("继续编辑", platform::AlertActionStyle::Default, nullptr));
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  alert->addAction(platform::AlertAction::make("放弃", platform::AlertActionStyle::Cancel,
                                               [weak](platform::AlertAction&) {
                                                 if (auto composer = weak.lock())
                                                   composer->abandon();
                                               }));
  present(alert, true);
}

// publisher_ is null until the done item is first pressed, and then there is no record to settle
// and the composer simply closes.
void YQWriteRecordViewController::abandon() {
  view()->endEditing(true);
  // A press whose record is still unsettled is given up with the composer; where that cannot be
  // recorded now, the composer stays.
  if (publisher_ && !publisher_->abandon()) return;
  // Stands after the publisher's answer, so that a composer that has to stay is still watching its
  // entries.
  stopObserving();
  dismiss(true);
}

// ---- Table

int YQWriteRecordViewController::numberOfSectionsInTableView(platform::TableView&) {
  return static_cast<int>(keysArray().size());
}

int YQWriteRecordViewController::numberOfRowsInSection(platform::TableView&, int section) {
  const auto keys = keysArray();
  // A section outside the list has no rows.
  return section >= 0 && section < static_cast<int>(keys.size())
             ? static_cast<int>(keys[section].size())
             : 0;
}

// The row's key, not its position, picks the branch, and a key that matches none of the tests ends
// in the book row. Blocks are set on each dequeue, replacing those a reused row still carries.
platform::TableViewCellPtr YQWriteRecordViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  const std::string key = keysArray()[indexPath.section][indexPath.row()];
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  // Both the running edits and the end of editing land in twitter. For a text record its observer
  // then updates the done item.
  auto keepText = [weak](const std::string& text) {
    if (auto composer = weak.lock()) composer->twitter = std::optional<std::string>(text);
  };
  auto wire = [&](YQWriteRecordTextEntryCell& row) {
    row.didTextChange = keepText;
    row.didEndEditing = keepText;
  };
  if (key == kKinds[0].key) {
    auto row = std::static_pointer_cast<YQWriteRecordTextCell>(
        table.dequeueReusableCell(YQWriteRecordTextCell::reuseIdentifier(), indexPath));
    wire(*row);
    return row;
  }
  if (key == kKinds[1].key) {
    auto row = std::static_pointer_cast<YQWriteRecordTextAndPhotoCell>(
        table.dequeueReusableCell(YQWriteRecordTextAndPhotoCell::reuseIdentifier(), indexPath));
    // Cheap on a plain reload, since the row keeps its tiles when the list is equal.
    row->setAssets(assets.get());
    wire(*row);
    row->addPhotoAction = [weak] {
      if (auto composer = weak.lock()) composer->showAddPhotoSheet();
    };
    row->didSelectPhotoAtIndex = [weak](long index) {
      if (auto composer = weak.lock()) composer->showPhotoBrowser(index);
    };
    return row;
  }
  if (key == kKinds[3].key) {
    auto row = std::static_pointer_cast<YQWriteRecordAudioCell>(
        table.dequeueReusableCell(YQWriteRecordAudioCell::reuseIdentifier(), indexPath));
    row->setMediaDuration(durationFormat.value_or(""));
    // The row gets the same file that shownDraft later puts into the draft.
    row->setAudioURL(fileUrl);
    wire(*row);
    return row;
  }
  if (key == kKinds[2].key) {
    auto row = std::static_pointer_cast<YQWriteRecordVideoCell>(
        table.dequeueReusableCell(YQWriteRecordVideoCell::reuseIdentifier(), indexPath));
    row->coverView()->setImage(mediaCoverImage);
    row->setMediaDuration(durationFormat.value_or(""));
    row->changeCoverAction = [weak] {
      if (auto composer = weak.lock()) composer->showChangeCover();
    };
    wire(*row);
    return row;
  }
  if (key == kBindBaby || key == kReaderClub) {
    auto row = std::static_pointer_cast<YQWriteRecordSwitchCell>(
        table.dequeueReusableCell(YQWriteRecordSwitchCell::reuseIdentifier(), indexPath));
    const bool baby = key == kBindBaby;
    row->setLeftTitle(key);
    // A reused row shows this row's own state.
    row->setSwitchOn(baby ? bindBaby : bindReaderClub);
    // The block keeps its own copy of which switch it serves, so a row reused for the other switch
    // writes to the right field once it gets its new block.
    row->switchChange = [weak, baby](bool on) {
      auto composer = weak.lock();
      if (!composer) return;
      (baby ? composer->bindBaby : composer->bindReaderClub) = on;
    };
    return row;
  }
  auto row = std::static_pointer_cast<YQWriteRecordBookCell>(
      table.dequeueReusableCell(YQWriteRecordBookCell::reuseIdentifier(), indexPath));
  row->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
  // The field only displays the chosen title; choosing a book goes through
  // didSelectRowAtIndexPath.
  row->textField()->setEnabled(false);
  row->textField()->setText(bookname.value_or(""));
  return row;
}

// Measures the row by laying out a real one. On a screen 375 wide, four photos push the add button
// to a second line: 136 for the text part, three spaces of 12 and two tiles of 78.75 make 329.5,
// and the extra point gives 330.5.
double YQWriteRecordViewController::photoRowHeight(const std::vector<platform::PhotoAsset>& photos,
                                                   double width) {
  // One row, never shown, is kept for measuring, so that each question for a height does not build
  // a new text view and grid. It holds on to the last list it measured.
  static const auto sizingRow = std::make_shared<YQWriteRecordTextAndPhotoCell>();
  sizingRow->setAssets(photos);
  // Forces the constraints to be made for the new tiles before measuring; otherwise the height
  // could belong to the previous grid.
  sizingRow->setNeedsUpdateConstraints();
  sizingRow->layoutIfNeeded();
  const double fitted = sizingRow->contentView()->systemLayoutSizeFitting(width).height;
  // Keeps the row at least as tall as the other content rows. On a screen 320 wide a single line
  // of tiles needs only 136 + 12 + 65 + 12 + 1 = 226, so 235 is used.
  return std::max(235.0, fitted + 1);
}

std::optional<double> YQWriteRecordViewController::heightForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  const std::string key = keysArray()[indexPath.section][indexPath.row()];
  if (key == kKinds[1].key) return photoRowHeight(assets.get(), table.bounds().size.width);
  // Has to agree with the rows' own constraints: the text row adds up to 11 + 208 + 16 = 235.
  if (indexPath.section == 0) return 235;
  return 52;
}

std::optional<double> YQWriteRecordViewController::heightForHeaderInSection(platform::TableView&,
                                                                            int section) {
  // With the previous section's footer of 0.1, two sections stand 10.1 points apart.
  return section == 0 ? 0.1 : 10;
}

std::optional<double> YQWriteRecordViewController::heightForFooterInSection(platform::TableView&,
                                                                            int) {
  return 0.1;
}

void YQWriteRecordViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                          const platform::IndexPath& indexPath) {
  // The other rows handle touches through their own controls, so selecting them does nothing here.
  if (keysArray()[indexPath.section][indexPath.row()] != kRelatedBook) return;
  table.deselectRowAtIndexPath(indexPath, true);
  auto picker = std::make_shared<YQRelateBookViewController>();
  picker->setDelegate(self());
  if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

void YQWriteRecordViewController::relateBookViewController(YQRelateBookViewController&,
                                                           const nlohmann::json& book) {
  // Accepts a field of another type: the number 42 becomes the text "42", while a missing or null
  // field gives no value.
  auto textOf = [&book](const char* name) -> std::optional<std::string> {
    if (!book.contains(name) || book[name].is_null()) return std::nullopt;
    return book[name].is_string() ? book[name].get<std::string>() : book[name].dump();
  };
  bookname = textOf("bookname");
  // Both fields are overwritten on each choice, so a book without an isbn_id does not keep the one
  // of the book chosen before.
  isbn_id = textOf("isbn_id");
  if (!tableView_) return;
  // The book row is the only row of the last section.
  const int last = tableView_->numberOfSections() - 1;
  platform::View::performWithoutAnimation(
      [&] { tableView_->reloadRows({platform::IndexPath::forRow(0, last)}); });
}

// ---- Photos

void YQWriteRecordViewController::showAddPhotoSheet() {
  auto sheet = platform::AlertController::make(std::nullopt, std::nullopt,
                                               platform::AlertControllerStyle::ActionSheet);
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  sheet->addAction(platform::AlertAction::make(
      "相机", platform::AlertActionStyle::Default, [weak](platform::AlertAction&) {
        auto composer = weak.lock();
        // Where there is no camera the tap ends here without a message.
        if (!composer || !platform::ImagePickerController::isSourceTypeAvailable(
                             platform::ImagePickerSource::Camera)) {
          return;
        }
        auto picker = platform::ImagePickerController::make();
        picker->setSourceType(platform::ImagePickerSource::Camera);
        picker->setMediaTypes({platform::ImagePickerController::kMediaTypeImage});
        picker->setAllowsEditing(true);
        picker->setPickerDelegate(composer);
        composer->present(picker, true);
      }));
  sheet->addAction(platform::AlertAction::make(
      "从相册选择", platform::AlertActionStyle::Default, [weak](platform::AlertAction&) {
        platform::PhotoLibrary::requestAuthorization([weak](platform::AuthorizationStatus) {
          // The answer to the authorization request may come on another thread, and views have to
          // be presented on the main one. The composer may be gone by then, hence the weak
          // reference.
          platform::MainQueue::shared().async([weak] {
            if (auto composer = weak.lock()) {
              // The picker is given the present photos because its result later replaces the whole
              // list.
              composer->present(YQWriteRecordPhotos::albumPicker(composer->assets.get(), composer),
                                true);
            }
          });
        });
      }));
  sheet->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  present(sheet, true);
}

void YQWriteRecordViewController::imagePickerDidFinishPicking(
    platform::ImagePickerController& picker, const platform::PickedMedia& media) {
  // Only the picker goes: the composer (presented itself) keeps its draft.
  picker.dismiss(true);
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  YQWriteRecordPhotos::saveCameraPhoto(media, [weak](std::optional<platform::PhotoAsset> asset) {
    auto composer = weak.lock();
    if (!composer) return;
    if (asset) {
      // The list is copied, extended and assigned as a whole; the assignment is what lets the
      // observer compare the old and new sizes and enable the done item.
      auto list = composer->assets.get();
      list.push_back(*asset);
      composer->assets = list;
    }
    if (composer->tableView_) composer->tableView_->reloadData();
  });
}

bool YQWriteRecordViewController::photoPickerShouldSelectAsset(
    platform::PhotoPickerController& picker, const platform::PhotoAsset&) {
  return YQWriteRecordPhotos::allowsAnotherPhoto(picker);
}

void YQWriteRecordViewController::photoPickerDidFinishPicking(
    platform::PhotoPickerController& picker, const std::vector<platform::PhotoAsset>& picked) {
  picker.dismiss(true);
  // Replaces the list and does not append to it: with two photos here and three picked, the record
  // has three, not five.
  assets = picked;
  if (tableView_) tableView_->reloadData();
}

void YQWriteRecordViewController::showPhotoBrowser(long index) {
  // Guards against an index that no longer fits the list.
  if (index < 0 || index >= static_cast<long>(assets.get().size())) return;
  auto browser = std::make_shared<platform::PhotoBrowser>(self());
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  browser->navigationItem()->setRightBarButtonItem(platform::BarButtonItem::withImage(
      platform::Image::named("navigation-offline-delete"), platform::BarButtonItemStyle::Plain,
      [weak](platform::BarButtonItem&) {
        if (auto composer = weak.lock()) composer->deletePhotoAction();
      }));
  browser->setCurrentPhotoIndex(index);
  // deletePhotoAction finds the open browser through this field, so it is set before the browser
  // is pushed.
  photoBroswer_ = browser;
  if (auto nav = navigationController()) nav->pushViewController(browser, true);
  browser->setCurrentPhotoIndex(index);
}

long YQWriteRecordViewController::numberOfPhotosInPhotoBrowser(platform::PhotoBrowser&) {
  return static_cast<long>(assets.get().size());
}

// Read from the file on each request. An index out of range or an unreadable file gives no
// picture.
platform::ImagePtr YQWriteRecordViewController::photoAtIndex(platform::PhotoBrowser&, long index) {
  const auto& list = assets.get();
  if (index < 0 || index >= static_cast<long>(list.size())) return nullptr;
  auto picture = platform::Image::fromFile(list[index].file);
  if (!picture) return nullptr;
  // At most the composer's view size.
  const auto bounds = view()->bounds().size;
  // The 1.0 keeps small pictures from being enlarged. In a view of 375 by 667 a picture of 3000 by
  // 2000 gives 0.125 and 0.3335; the smaller wins, and the result is 375 by 250.
  const double fit =
      std::min({1.0, bounds.width / picture->size().width, bounds.height / picture->size().height});
  return fit < 1 ? picture->resized({picture->size().width * fit, picture->size().height * fit})
                 : picture;
}

void YQWriteRecordViewController::deletePhotoAction() {
  if (!photoBroswer()) return;
  auto sheet = platform::AlertController::make("要删除这张照片吗？", std::nullopt,
                                               platform::AlertControllerStyle::ActionSheet);
  sheet->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  sheet->addAction(platform::AlertAction::make(
      "删除", platform::AlertActionStyle::Destructive, [weak](platform::AlertAction&) {
        auto composer = weak.lock();
        auto browser = composer ? composer->photoBroswer() : nullptr;
        if (!browser) return;
        auto list = composer->assets.get();
        // Read when the deletion is confirmed, not when the sheet opens, and checked against the
        // list as it is then.
        const long shown = browser->currentIndex();
        if (shown < 0 || shown >= static_cast<long>(list.size())) return;
        list.erase(list.begin() + shown);
        composer->assets = list;
        if (!list.empty()) {
          // The next photo takes the deleted one's place; after the last comes the first.
          browser->reloadData();
          // With three photos, deleting index 1 leaves the browser on 1, now the former third
          // photo; deleting index 2 leaves two photos, so 2 is out of range and it goes to 0.
          browser->setCurrentPhotoIndex(shown < static_cast<long>(list.size()) ? shown : 0);
        } else {
          if (auto nav = composer->navigationController()) nav->popViewController(true);
          // The observer reacts only to a growing list, so an emptied one has to disable the item
          // here.
          composer->setDoneEnabled(false);
        }
        YQTool::showCompleteMessage("已删除", [weak] {
          auto again = weak.lock();
          if (again && again->tableView_) again->tableView_->reloadData();
        });
      }));
  photoBroswer()->present(sheet, true);
}

// ---- Video cover

void YQWriteRecordViewController::showChangeCover() {
  // The chosen frame comes back through didSelectImage, possibly long after this method has
  // returned.
  auto picker = std::make_shared<YQRecordVideoChangeCoverViewController>();
  if (fileUrl) picker->videoURL = *fileUrl;
  picker->videoTransform = videoTransform;
  // The picker opens on the cover shown here, not on the video's first frame.
  if (coverPixels_) picker->setCurrentCover(coverPixels_, mediaCoverImage);
  std::weak_ptr<YQWriteRecordViewController> weak = self();
  picker->didSelectImage = [weak](std::shared_ptr<YQPixelImage> frame) {
    auto composer = weak.lock();
    // No image leaves the cover as it was.
    if (!composer || !frame) return;
    composer->setCover(std::move(frame));
    if (composer->tableView_) {
      // Only the content row shows the cover, so the switches and the book row are left alone.
      platform::View::performWithoutAnimation(
          [&] { composer->tableView_->reloadRows({platform::IndexPath::forRow(0, 0)}); });
    }
  };
  if (auto nav = navigationController()) nav->pushViewController(picker, true);
}

// ---- Publishing

const std::shared_ptr<YQRecordPublisher>& YQWriteRecordViewController::publisher() {
  if (!publisher_) {
    // Made at the first press and kept for later ones, so a retry meets the same publisher. Its
    // blocks hold the composer weakly because the composer owns it.
    publisher_ = std::make_shared<YQRecordPublisher>(self());
    std::weak_ptr<YQWriteRecordViewController> weak = self();
    publisher_->pressEnded = [weak] {
      if (auto composer = weak.lock()) composer->setPressEnabled(true);
    };
    publisher_->published = [weak](bool success) {
      if (auto composer = weak.lock()) composer->reportCommit(success);
    };
    publisher_->coverRedrawn = [weak](std::shared_ptr<YQPixelImage> cover) {
      if (auto composer = weak.lock()) composer->setCover(std::move(cover));
    };
    publisher_->videoExported = [weak](const std::filesystem::path& file) {
      // From here on shownDraft carries the exported file in place of the recorded one.
      if (auto composer = weak.lock()) composer->fileUrl = file;
    };
    // Lets the publisher ask for the fields as they stand at that moment, not as they were at the
    // press. Once the composer is gone it gets an empty draft.
    publisher_->shownDraft = [weak] {
      auto composer = weak.lock();
      return composer ? composer->shownDraft() : YQRecordPublisher::Draft{};
    };
  }
  return publisher_;
}

// Blocks both items during a press, so that it can be neither repeated nor cancelled halfway;
// pressEnded enables them again. Only the enabled state changes, not the title colour that
// setDoneEnabled sets.
void YQWriteRecordViewController::setPressEnabled(bool enabled) {
  doneItem()->setEnabled(enabled);
  cancelItem()->setEnabled(enabled);
}

void YQWriteRecordViewController::doneAction() {
  // Has to come first. Ending the editing stores the last text in twitter, which the draft below
  // needs, and for a text record the observer may then enable the done item, which the next line
  // must override.
  view()->endEditing(true);
  setPressEnabled(false);
  publisher()->publish(shownDraft());
}

// Copies the fields, so later edits do not reach a draft already handed over. The cover is the
// exception: its pixels are shared with the composer through the pointer.
YQRecordPublisher::Draft YQWriteRecordViewController::shownDraft() const {
  YQRecordPublisher::Draft draft;
  draft.recordType = recordType;
  draft.text = twitter.get();
  draft.bindBaby = bindBaby;
  draft.bindReaderClub = bindReaderClub;
  draft.relateBabyId = relateBabyId;
  draft.durationFormat = durationFormat;
  draft.fileUrl = fileUrl;
  draft.assets = assets.get();
  draft.cover = coverPixels_;
  draft.isbn_id = isbn_id;
  return draft;
}
