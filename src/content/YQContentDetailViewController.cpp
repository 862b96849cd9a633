/*
 * Adds the media side of one content to the shared detail screen: its audio, video and picture
 * rows, video playback, the offline copy and the photo viewer. The type given at construction
 * decides the page name, whether video sources can be looked up and what the offline action
 * stores. The playback object is made by the first play request or source lookup; until then the
 * getters report nothing and scrolling leaves it alone. A tap on a picture fills two parallel
 * photo lists, which the viewer then reads back by index through the delegate methods.
 */
#include "content/YQContentDetailViewController.h"

#include "content/YQContentActions.h"
#include "content/YQContentVideoPlayback.h"
#include "content/YQDetailAudioContentCell.h"
#include "content/YQDetailImageContentCell.h"
#include "content/YQDetailRowHeights.h"
#include "content/YQDetailRowKit.h"
#include "content/YQDetailVideoContentCell.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "player/DUDurodiVideoPlayer.h"
#include "player/YQAudioPlayView.h"
#include "widgets/FCKPhotoView.h"

namespace {
constexpr double kAudioHeight = 70;

// Works from the type alone, because it runs while the base class is being constructed, before
// this class's members exist.
YQDetailScreen::Rules rulesOf(int type) {
  YQDetailScreen::Rules rules;
  rules.screenClass = YQContentDetailViewController::kScreenClass;
  rules.pageName = YQContentDetailViewController::pageName(type);
  rules.commentModeScroll = platform::ScrollPosition::Bottom;
  rules.shareImage = YQContentShareSetup::ImageRule::ShareImageOrFirstPicture;
  return rules;
}
}  // namespace

YQContentDetailViewController::YQContentDetailViewController(int type, std::string contentId)
    : YQDetailScreen(std::move(contentId), rulesOf(type)), contentType_(type) {}

YQContentDetailViewController::~YQContentDetailViewController() = default;

// Needs a shared pointer that already owns the screen, so it cannot be used in the constructor.
// Callbacks kept by cells and by the playback object hold this weak pointer, since a strong one
// would let the screen keep itself alive.
std::weak_ptr<YQContentDetailViewController> YQContentDetailViewController::weakSelf() {
  return std::static_pointer_cast<YQContentDetailViewController>(shared_from_this());
}

// Types 1 and 2 share a page; type 4 and unknown types have none.
std::optional<std::string> YQContentDetailViewController::pageName(int type) {
  switch (type) {
    case 0:
      return "content.twitterDetail";
    case 1:
    case 2:
      return "content.articleDetail";
    case 3:
      return "content.audioDetail";
    default:
      return std::nullopt;
  }
}

// ---- Views

std::shared_ptr<platform::TableView> YQContentDetailViewController::makeTableView() {
  auto table =
      std::make_shared<platform::TableView>(view()->frame(), platform::TableViewStyle::Grouped);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                             platform::AutoresizingFlexibleHeight);
  return table;
}

// These identifiers have to match those of ownRowIdentifier: configureOwnRow casts a cell by its
// row kind without checking its class.
void YQContentDetailViewController::registerOwnRows(platform::TableView& table) {
  table.registerCellClass<YQDetailAudioContentCell>(YQDetailAudioContentCell::reuseIdentifier());
  table.registerCellClass<YQDetailVideoContentCell>(YQDetailVideoContentCell::reuseIdentifier());
  table.registerCellClass<YQDetailImageContentCell>(YQDetailImageContentCell::reuseIdentifier());
}

std::string YQContentDetailViewController::ownRowIdentifier(YQDetailRow row) const {
  switch (row) {
    case YQDetailRow::Video:
      return YQDetailVideoContentCell::reuseIdentifier();
    case YQDetailRow::PictureBody:
      return YQDetailImageContentCell::reuseIdentifier();
    case YQDetailRow::Audio:
      return YQDetailAudioContentCell::reuseIdentifier();
    default:
      return "UITableViewCell";
  }
}

// Made on first use, as the model callback needs weakSelf. The callback reads `detailModel_` each
// time it is asked, so a content loaded later is seen, while `lookups_` is copied in once and
// replacing it afterwards does not reach the playback object.
YQContentVideoPlayback& YQContentDetailViewController::playback() {
  if (!playback_) {
    auto weak = weakSelf();
    // Only a video screen has a lookup object; the others find no sources.
    playback_ = std::make_unique<YQContentVideoPlayback>(
        [weak] {
          auto self = weak.lock();
          return self ? self->detailModel_ : nullptr;
        },
        contentType_ == 4 ? lookups_ : YQContentVideoSources::Lookups{});
  }
  return *playback_;
}

// Reads `playback_` directly rather than through playback(), so that merely asking does not create
// the object.
std::shared_ptr<DUDurodiVideoPlayer> YQContentDetailViewController::videoPlayer() const {
  return playback_ ? playback_->videoPlayer() : nullptr;
}

YQContentVideoSources::List YQContentDetailViewController::source() const {
  return playback_ ? playback_->source() : YQContentVideoSources::List{};
}

void YQContentDetailViewController::showVideoWithFrame(const platform::Rect& frame) {
  playback().showVideoWithFrame(frame);
}

// ---- Life cycle

void YQContentDetailViewController::viewDidLoad() {
  setTitle("详情");
  navigationItem()->setRightBarButtonItem(moreItem());
  view()->addSubview(tableView());
  installRefreshAndFooter();
  // Done before loading starts, since the first use of playback() copies the lookups.
  if (contentType_ == 4) makeCloudVideoLookups();
  loadContents();
}

void YQContentDetailViewController::stopMedia() {
  // The video is dismissed through its own object, if one was made. The audio rows are reached by
  // notification, as this class keeps no pointer to their players.
  if (playback_) playback_->dismiss();
  // Every inline audio player stops when the screen goes.
  platform::NotificationCenter::defaultCenter().post(YQAudioPlayView::kShouldDownNotification);
}

// ---- Actions

void YQContentDetailViewController::offlineAction() {
  if (contentType_ == 3) {
    actions().addAudioOffline();
    return;
  }
  constexpr auto kRule = YQContentActions::OfflineSourceRule::OriginalOrHigh;
  if (!source().empty()) {
    actions().addVideoOffline(source(), kRule);
    return;
  }
  // The sources may arrive after the screen has gone, hence the weak pointer. An empty list adds
  // nothing and shows no message.
  auto weak = weakSelf();
  playback().lookUpSources([weak](const YQContentVideoSources::List& list) {
    auto self = weak.lock();
    if (self && !list.empty()) self->actions().addVideoOffline(list, kRule);
  });
}

// ---- Photo viewer

void YQContentDetailViewController::picturesTapped(
    const std::vector<std::shared_ptr<platform::ImageView>>& views, long index) {
  // Both lists get one entry for each view, at the view's own index: the picture already on screen
  // as the thumb, and the address from the model as the photo.
  std::vector<std::shared_ptr<FCKPhoto>> thumbs;
  std::vector<std::shared_ptr<FCKPhoto>> photos;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& picture = views[i];
    // A picture without a superview has nothing to convert from, so its own frame is used.
    const auto parent = picture->superview();
    const auto rect = parent ? parent->convertRectTo(picture->frame(), nullptr) : picture->frame();
    thumbs.push_back(FCKPhoto::initWithImage(picture->image(), rect));
    std::optional<std::string> url;
    // A view with no matching image in the model still gets a photo, only without an address, so
    // the lists stay in step. With 4 views and 3 images, index 3 has a thumb and a photo whose
    // address is empty.
    if (detailModel_ && i < detailModel_->images.size() && detailModel_->images[i]) {
      url = detailModel_->images[i]->image_url;
    }
    photos.push_back(FCKPhoto::initWithURL(url, rect));
  }
  // Both lists have to be in place before the viewer opens, because it asks this screen for its
  // photos.
  fckThumbPhotos_ = thumbs;
  fckPhotos_ = photos;
  showPhotoBrowserAtIndex(index);
}

void YQContentDetailViewController::showPhotoBrowserAtIndex(long index) {
  // Before the first picture tap the list is empty, so every index is turned away and no viewer
  // opens.
  if (index < 0 || index >= static_cast<long>(fckPhotos_.size())) return;
  auto viewer = FCKPhotoView::initWithDelegate(
      std::static_pointer_cast<YQContentDetailViewController>(shared_from_this()));
  viewer->showWithImageIndex(index);
}

long YQContentDetailViewController::numberPhotosForPhotoView(FCKPhotoView&) {
  // The shorter list sets the count, so an index below it is valid in both: sizes 5 and 4 give 4,
  // with 3 as the last index.
  return static_cast<long>(std::min(fckPhotos_.size(), fckThumbPhotos_.size()));
}

FCKPhotoPtr YQContentDetailViewController::photoForIndex(FCKPhotoView&, long index) {
  return index >= 0 && index < static_cast<long>(fckPhotos_.size()) ? fckPhotos_[index] : nullptr;
}

FCKPhotoPtr YQContentDetailViewController::thumbPhotoForIndex(FCKPhotoView&, long index) {
  return index >= 0 && index < static_cast<long>(fckThumbPhotos_.size()) ? fckThumbPhotos_[index]
                                                                         : nullptr;
}

// ---- Table

void YQContentDetailViewController::configureOwnRow(platform::TableViewCell& cell, YQDetailRow row,
                                                    const platform::IndexPath&) {
  // The video and audio rows read `detailModel_` without a check, so they may be configured only
  // while a content is loaded. The casts rely on ownRowIdentifier having picked the cell class for
  // the same row.
  auto weak = weakSelf();
  switch (row) {
    case YQDetailRow::Video: {
      auto& video = static_cast<YQDetailVideoContentCell&>(cell);
      video.setPresentedController(shared_from_this());
      video.setCoverUrl(detailModel_->cover);
      video.setPlayVideoAction([weak](const platform::Rect& frame) {
        if (auto self = weak.lock()) self->showVideoWithFrame(frame);
      });
      break;
    }
    case YQDetailRow::PictureBody: {
      auto& pictures = static_cast<YQDetailImageContentCell&>(cell);
      pictures.updateWithModel(detailModel_);
      pictures.setDidSelectPictureAt(
          [weak](const YQDetailImageContentCell::PictureViews& views, long index) {
            if (auto self = weak.lock()) self->picturesTapped(views, index);
          });
      break;
    }
    case YQDetailRow::Audio:
      static_cast<YQDetailAudioContentCell&>(cell).setAudioUrl(detailModel_->radio_url);
      break;
    default:
      break;
  }
}

double YQContentDetailViewController::ownRowHeight(YQDetailRow row, const platform::IndexPath&) {
  switch (row) {
    case YQDetailRow::Audio:
      return kAudioHeight;
    case YQDetailRow::Video:
      // Keeps the cover at 16:9: a width of 320 gives a height of 180.
      return YQDetailRowKit::screenWidth() * 9 / 16;
    case YQDetailRow::PictureBody:
      return YQDetailRowHeights::pictures(kScreenClass, detailModel_);
    default:
      return 0;
  }
}

double YQContentDetailViewController::webRowMargins() const {
  return tableModel().hasMediaRow() ? 32 : 29;
}

void YQContentDetailViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  YQDetailScreen::scrollViewDidScroll(scrollView);
  if (!playback_) return;
  // Adds up the height the bars take at the top. A status bar of 20 and a navigation bar of 44
  // give 64; a hidden status bar or a screen outside a navigation controller counts 0 for its
  // part.
  const double statusBar = platform::Application::shared().isStatusBarHidden()
                               ? 0
                               : platform::Display::main().statusBarHeight();
  auto nav = navigationController();
  const double navigationBar = nav ? nav->navigationBar()->frame().height() : 0;
  playback_->tableDidScroll(scrollView.contentOffset().y, statusBar + navigationBar);
}
