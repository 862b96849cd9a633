/*
 * Runs the feed screen: it shows cached records first, fetches fresh pages, and answers taps on
 * the rows. contents_ is shared by the table, the likes and follows and the cache; row callbacks
 * hold the same record objects, so a changed record shows once its row reloads. Pages go from
 * loadContents through answerPage into contents_, then to the table and the cache. A video tap
 * opens the player first and finds its sources afterwards, with playerView_ telling a late answer
 * whether its player is still the one shown.
 */
#include "community/YQReaderClubViewController.h"

#include <algorithm>
#include <cmath>

#include "community/YQReaderClubArticleCell.h"
#include "community/YQReaderClubAudioCell.h"
#include "community/YQReaderClubPictureCell.h"
#include "community/YQReaderClubTextCell.h"
#include "community/YQReaderClubVideoCell.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "foundation/YQUserScopedKey.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "player/LTIJKMediaPlayerView.h"
#include "player/YQTXYVideoPlayModel.h"
#include "player/YQTXYViewModel.h"
#include "publish/YQUploadManager.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQUserModel.h"
#include "service/YQContentApi.h"
#include "service/YQFollowApi.h"
#include "widgets/FCKPhotoView.h"

namespace {
// Statuses 1 and 3 both count as followed, the same rule the author bar uses for its button; a
// missing status reads as 0, not followed.
bool isFollowed(const YQContentModel& content) {
  const double status = content.friend_status.value_or(0);
  return status == 1 || status == 3;
}
}  // namespace

YQReaderClubViewController::YQReaderClubViewController() = default;

// Observers are registered under this pointer in setupNotification, so they must be gone before
// the address becomes invalid.
YQReaderClubViewController::~YQReaderClubViewController() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Works only while a shared_ptr owns the screen, so it cannot be called from the constructor; that
// is why the set-up that needs it sits in viewDidLoad and later.
std::shared_ptr<YQReaderClubViewController> YQReaderClubViewController::self() {
  return std::static_pointer_cast<YQReaderClubViewController>(shared_from_this());
}

const std::shared_ptr<platform::BarButtonItem>& YQReaderClubViewController::writeItem() {
  if (!writeItem_) {
    // The screen keeps the button and the button keeps its handler, so a strong pointer here would
    // close a cycle and keep the screen alive.
    std::weak_ptr<YQReaderClubViewController> weak = self();
    writeItem_ = platform::BarButtonItem::withImage(
        platform::Image::named("navigation-write")
            ->withRenderingMode(platform::ImageRenderingMode::AlwaysOriginal),
        platform::BarButtonItemStyle::Plain, [weak](platform::BarButtonItem&) {
          if (auto screen = weak.lock()) screen->writeAction();
        });
  }
  return writeItem_;
}

// ---- Life cycle

void YQReaderClubViewController::viewDidLoad() {
  setTitle("阅读圈");
  const auto user = YQGlobalConfig::user();
  // A user whose is_columnist is "1" gets no write button; with no user known the button is shown.
  if (!user || user->is_columnist != "1") navigationItem()->setRightBarButtonItem(writeItem());

  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  tableView_->setBackgroundColor(yq_backgroundColor());
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->setRowHeight(platform::TableView::kAutomaticDimension);
  tableView_->setEstimatedRowHeight(300);
  // Each identifier that cellForRowAtIndexPath can choose is registered here. A new row class
  // needs both a registration and a case in that switch.
  tableView_->registerCellClass<YQReaderClubArticleCell>(
      YQReaderClubArticleCell::reuseIdentifier());
  tableView_->registerCellClass<YQReaderClubVideoCell>(YQReaderClubVideoCell::reuseIdentifier());
  tableView_->registerCellClass<YQReaderClubPictureCell>(
      YQReaderClubPictureCell::reuseIdentifier());
  tableView_->registerCellClass<YQReaderClubTextCell>(YQReaderClubTextCell::reuseIdentifier());
  tableView_->registerCellClass<YQReaderClubAudioCell>(YQReaderClubAudioCell::reuseIdentifier());
  view()->addSubview(tableView_);

  std::weak_ptr<YQReaderClubViewController> weak = self();
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto screen = weak.lock()) screen->loadContents();
  });
  tableView_->addSubview(footer_);
  refresh_ = std::make_shared<platform::RefreshControl>();
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->refreshContents();
      },
      platform::ControlEventValueChanged);
  tableView_->addSubview(refresh_);

  // Comes after the table, footer and refresh control exist: the first fetch ends in answerPage,
  // which uses all three without a null check, and a cached feed reloads the table at once.
  fecthDataWithLocal();
  setupNotification();
  txyViewModel_ = YQTXYViewModel::make();
  // Lookups that were set before the view loaded are kept, even if just one of the two is present;
  // the defaults are taken when both are empty.
  if (!lookups_.byPath && !lookups_.byFileId) {
    lookups_ = YQContentVideoSources::Lookups::of(txyViewModel_);
  }
}

void YQReaderClubViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQReaderClubViewController::viewDidAppear(bool) { YQUploadManager::manager().showTaskHud(); }

// Leaving the screen stops audio and hides the upload display that viewDidAppear brings back; the
// page log closed here was opened in viewWillAppear.
void YQReaderClubViewController::viewWillDisappear(bool) {
  postAudioShouldDown();
  platform::StatisticsClient::shared().endLogPageView(kPageName);
  YQUploadManager::manager().hideTaskHud();
}

void YQReaderClubViewController::postAudioShouldDown() {
  platform::NotificationCenter::defaultCenter().post(kAudioShouldDownNotification,
                                                     {{"object", "all"}});
}

void YQReaderClubViewController::setupNotification() {
  platform::NotificationCenter::defaultCenter().addObserver(
      kNewContentNotification, this,
      [weak = std::weak_ptr<YQReaderClubViewController>(self())](const platform::Notification&) {
        if (auto screen = weak.lock()) screen->refreshContents();
      });
}

// ---- Feed

void YQReaderClubViewController::refreshContents() {
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  pages_.refresh();
  loadContents();
}

// Also run by the footer. Before the first refresh there is no API object, and the pager may have
// no request to give; both cases end here quietly.
void YQReaderClubViewController::loadContents() {
  if (!contentApi_) return;
  const auto request = pages_.next();
  if (!request) return;
  std::weak_ptr<YQReaderClubViewController> weak = self();
  contentApi_->getReaderClubContentsWithIndex(
      request->cursor, [weak, request = *request](Contents list, std::string next) {
        if (auto screen = weak.lock()) screen->answerPage(request, list, next);
      });
}

void YQReaderClubViewController::answerPage(const YQPagedLoading::Request& request,
                                            const Contents& list, const std::string& next) {
  // A page asked for before the latest refresh began only stops the spinners; an empty one
  // leaves the feed and its cursor as they were.
  const auto answer = pages_.take(request, list.empty() ? std::nullopt : std::optional(next));
  if (answer.current && !list.empty()) {
    // The old rows are cleared only now that their replacement has arrived, so the feed stays
    // readable during a refresh and survives a failed or empty one. Later pages are appended.
    if (answer.replaces) contents_.clear();
    contents_.insert(contents_.end(), list.begin(), list.end());
  }
  // Runs for stale and empty answers too, because a spinner may be turning for them.
  refresh_->endRefreshing();
  footer_->endRefreshing();
  tableView_->reloadData();
  syncDataToLocal();
}

// The first 20 records are copied here, on the main queue, so that the background job never
// reads the feed while a like or a follow changes it.
void YQReaderClubViewController::syncDataToLocal() {
  // An empty feed does not overwrite the stored one, and without an account key nothing is stored.
  if (contents_.empty() || !cacheKey_) return;
  std::vector<std::shared_ptr<YQContentModel>> copy;
  for (std::size_t i = 0; i < contents_.size() && i < kCachedCount; ++i) {
    // Copies the record itself, not the pointer; sharing the pointer would let the job see changes
    // made on the main queue.
    copy.push_back(std::make_shared<YQContentModel>(*contents_[i]));
  }
  // Raised before the job is handed over and lowered in its completion, so a value above 0 means
  // that a write is still under way.
  ++pendingCacheWrites_;
  std::weak_ptr<YQReaderClubViewController> weak = self();
  platform::BackgroundPool::shared().run(
      [copy = std::move(copy), key = *cacheKey_] {
        auto& store = YQDBManager::manager();
        // The new list is inserted only after the old entry was deleted, so a failed delete leaves
        // the cache unchanged.
        if (store.deleteObjectForKey(key, kCacheKey)) {
          store.insertObject(YQDBObject(copy), key, kCacheKey);
        }
      },
      [weak] {
        if (auto screen = weak.lock()) --screen->pendingCacheWrites_;
      });
}

// With a cache the feed appears at once and a refresh follows after a short delay; without one the
// refresh starts immediately. Called once the table is set up.
void YQReaderClubViewController::fecthDataWithLocal() {
  // Likes and follows are the account's own: each account has its own cache.
  cacheKey_ = YQUserScopedKey::forKey(kCacheKey);
  // A cache that cannot be read is no cache: the feed is fetched.
  const auto stored =
      cacheKey_
          ? YQDBManager::manager().objectForKey(*cacheKey_, kCacheKey).valueOrEvenIfUnknown({})
          : std::vector<YQDBObject>{};
  // The whole feed is stored as one object under the account's key, so the first result holds all
  // the records.
  const auto cached = stored.empty() ? Contents() : stored.front().records<YQContentModel>();
  if (cached.empty()) {
    refreshContents();
    return;
  }
  contents_.insert(contents_.end(), cached.begin(), cached.end());
  tableView_->reloadData();
  std::weak_ptr<YQReaderClubViewController> weak = self();
  // The fetched first page replaces the cached rows in answerPage, so they do not appear twice. If
  // the screen is gone by then, nothing happens.
  platform::MainQueue::shared().after(kCachedRefreshDelay, [weak] {
    if (auto screen = weak.lock()) screen->refreshContents();
  });
}

// ---- Rows

int YQReaderClubViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(contents_.size());
}

// The record's content type picks the row class, with unlisted types shown as text. The row is
// filled and then given its callbacks, so each use of a recycled row ties it to the new record.
platform::TableViewCellPtr YQReaderClubViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  const auto content = contents_.at(static_cast<std::size_t>(indexPath.row()));
  std::string identifier;
  switch (content->contentType()) {
    case 2:
      identifier = YQReaderClubArticleCell::reuseIdentifier();
      break;
    case 4:
      identifier = YQReaderClubVideoCell::reuseIdentifier();
      break;
    case 3:
      identifier = YQReaderClubAudioCell::reuseIdentifier();
      break;
    case 1:
      identifier = YQReaderClubPictureCell::reuseIdentifier();
      break;
    default:
      identifier = YQReaderClubTextCell::reuseIdentifier();
      break;
  }
  auto cell = std::dynamic_pointer_cast<YQReaderClubBaseCell>(
      table.dequeueReusableCell(identifier, indexPath));
  // A cell of some other class cannot be filled here and is returned as the table made it.
  if (!cell) return table.dequeueReusableCell(identifier, indexPath);
  cell->updateWithModel(content);
  setActions(*cell, content, indexPath);
  std::weak_ptr<YQReaderClubViewController> weak = self();
  // Pictures and videos need a callback beyond the shared ones. Each captures the record, so a tap
  // opens what the row showed even if the feed has since moved.
  if (auto picture = std::dynamic_pointer_cast<YQReaderClubPictureCell>(cell)) {
    picture->didSelectPictureAt = [weak, content](YQReaderClubPictureCell::ImageViews views,
                                                  long index) {
      if (auto screen = weak.lock()) screen->showPhotoBrowser(views, index, content);
    };
  } else if (auto video = std::dynamic_pointer_cast<YQReaderClubVideoCell>(cell)) {
    video->playVideoAction = [weak, content](platform::Rect frame) {
      if (auto screen = weak.lock()) screen->showVideoWithFrame(frame, content);
    };
  }
  return cell;
}

// Every callback holds the screen weakly and keeps the record and row it was set with.
void YQReaderClubViewController::setActions(YQReaderClubBaseCell& cell,
                                            const std::shared_ptr<YQContentModel>& content,
                                            const platform::IndexPath& indexPath) {
  std::weak_ptr<YQReaderClubViewController> weak = self();
  cell.followAction = [weak, content, indexPath] {
    if (auto screen = weak.lock()) screen->followWithModel(content, indexPath);
  };
  cell.avatarAction = [weak, content] {
    if (auto screen = weak.lock()) screen->pushUserHomePage(content->user_id);
  };
  cell.likeAction = [weak, content, indexPath] {
    auto screen = weak.lock();
    if (!screen) return;
    // The like state is read at the tap, not when the row was filled, so the same callback likes
    // and unlikes in turn as the record changes.
    if (content->praise_status == 1.0) {
      screen->dislikeContent(content, indexPath);
    } else {
      screen->likeContent(content, indexPath);
    }
  };
  cell.commentAction = [weak, content] {
    if (auto screen = weak.lock()) screen->commentWithModel(content);
  };
  cell.readAllAction = [weak, content, indexPath] {
    auto screen = weak.lock();
    if (!screen) return;
    // The flag lives on the record, so an opened text stays open when the row scrolls away and is
    // filled again. The reload lets the row take its new height.
    content->showAllSummary = !content->showAllSummary;
    screen->reloadRow(indexPath);
  };
}

// Row numbers are kept by callbacks across network calls, and the feed can shrink meanwhile: row
// 25 is ignored once a refresh has left 20 records.
void YQReaderClubViewController::reloadRow(const platform::IndexPath& indexPath) {
  if (indexPath.row() < 0 || indexPath.row() >= static_cast<int>(contents_.size())) return;
  tableView_->reloadRows({indexPath});
}

// Clears the highlight first, so that it goes even for a post that opens nothing.
void YQReaderClubViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                         const platform::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  YQUploadManager::manager().hideTaskHud();
  const auto& content = contents_.at(static_cast<std::size_t>(indexPath.row()));
  // A text post whose whole text is its summary is already whole in its row.
  if (content->contentType() == 0 && content->is_html == "0") return;
  auto nav = navigationController();
  if (nav) nav->pushViewController(detailScreen(*content), true);
}

// Type 4 opens the video screen, which needs just the id; the other types share one screen that is
// also told the type. A missing id is passed as an empty string.
std::shared_ptr<platform::ViewController> YQReaderClubViewController::detailScreen(
    const YQContentModel& content) {
  const std::string id = content.content_id.value_or("");
  if (content.contentType() == 4) return std::make_shared<YQContentVideoDetailViewController>(id);
  return std::make_shared<YQContentDetailViewController>(
      YQGlobalConfig::contentType(content.content_type), id);
}

// Opens the same screen as a tap on the row, but in comment mode. The mode is set before the push,
// so the screen has it before it appears. Each screen class has its own setter, hence the two
// casts.
void YQReaderClubViewController::commentWithModel(const std::shared_ptr<YQContentModel>& content) {
  if (!content) return;
  auto screen = detailScreen(*content);
  if (auto video = std::dynamic_pointer_cast<YQContentVideoDetailViewController>(screen)) {
    video->setCommentMode(true);
  } else if (auto detail = std::dynamic_pointer_cast<YQContentDetailViewController>(screen)) {
    detail->setCommentMode(true);
  }
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void YQReaderClubViewController::pushUserHomePage(const std::optional<std::string>& userId) {
  auto homepage = YQScreenMakers::makeUserHomepage(userId.value_or(""));
  auto nav = navigationController();
  if (!homepage || !nav) return;
  homepage->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(homepage, true);
}

// The menu is made at the first tap and shown again at later ones.
void YQReaderClubViewController::writeAction() {
  if (!writeRecordView_) writeRecordView_ = std::make_shared<YQWriteRecordNavView>(self());
  writeRecordView_->show();
}

// ---- Likes and follows

void YQReaderClubViewController::likeContent(const std::shared_ptr<YQContentModel>& content,
                                             const platform::IndexPath& indexPath) {
  changeLike(content, indexPath, true);
}

void YQReaderClubViewController::dislikeContent(const std::shared_ptr<YQContentModel>& content,
                                                const platform::IndexPath& indexPath) {
  changeLike(content, indexPath, false);
}

// The shared path of like and unlike. Nothing changes until the service confirms, so a failure
// needs no undoing and just shows a message.
void YQReaderClubViewController::changeLike(const std::shared_ptr<YQContentModel>& content,
                                            const platform::IndexPath& indexPath, bool like) {
  if (!contentApi_ || !content) return;
  std::weak_ptr<YQReaderClubViewController> weak = self();
  auto done = [weak, content, indexPath, like](bool ok) {
    auto screen = weak.lock();
    if (!screen) return;
    if (!ok) {
      YQTool::showMessage(kServiceBusyMessage);
      return;
    }
    content->praise_status = like ? 1 : 0;
    // A missing count starts at 0 and a fraction is dropped: liking at 12 gives 13, while unliking
    // at 0 gives -1, which the next step raises to 0.
    const double count = std::trunc(content->praise.value_or(0)) + (like ? 1 : -1);
    // An unlike never takes the count below nothing.
    content->praise = std::max(0.0, count);
    screen->reloadRow(indexPath);
  };
  if (like) {
    contentApi_->likeContentWithId(content->content_id, done);
  } else {
    contentApi_->unlikeContentWithId(content->content_id, done);
  }
}

// The follow button toggles: the record's status at the tap decides which request is sent.
void YQReaderClubViewController::followWithModel(const std::shared_ptr<YQContentModel>& content,
                                                 const platform::IndexPath& indexPath) {
  if (!content) return;
  if (isFollowed(*content)) {
    unfollowWithModel(content, indexPath);
    return;
  }
  changeFollow(content, true);
}

void YQReaderClubViewController::unfollowWithModel(const std::shared_ptr<YQContentModel>& content,
                                                   const platform::IndexPath&) {
  if (content) changeFollow(content, false);
}

// Each request keeps its own API object until it has answered, so a second tap does not cut
// off the first.
void YQReaderClubViewController::changeFollow(const std::shared_ptr<YQContentModel>& content,
                                              bool follow) {
  followApi_ = std::make_shared<YQFollowApi>();
  auto api = followApi_;
  // followApi_ holds just the latest object, so this list is what keeps earlier requests alive
  // until they answer.
  followCalls_.push_back(api);
  std::weak_ptr<YQReaderClubViewController> weak = self();
  // The API object receives this callback, so a strong pointer to it inside could make the object
  // keep itself alive.
  std::weak_ptr<YQFollowApi> weakApi = api;
  auto done = [weak, weakApi, content, follow](bool ok) {
    auto screen = weak.lock();
    if (!screen) return;
    auto& calls = screen->followCalls_;
    auto call = weakApi.lock();
    // Released on the next turn: the API object is still answering now.
    platform::MainQueue::shared().async([call] {});
    // Only this request leaves the list, found by its pointer; others still waiting are untouched.
    // This happens before the result is checked, so failed requests are removed too.
    calls.erase(std::remove(calls.begin(), calls.end(), call), calls.end());
    if (!ok) {
      YQTool::showMessage(follow ? kFollowFailedMessage : kUnfollowFailedMessage);
      return;
    }
    YQTool::showMessage(follow ? kFollowedMessage : kUnfollowedMessage);
    const double status = follow ? 1 : 0;
    // Set on the record directly as well, because a refresh may have taken it out of contents_,
    // where the next call looks.
    content->friend_status = status;
    screen->reloadDataWithUserId(content->user_id, status);
  };
  if (follow) {
    api->followWithId(content->user_id, done);
  } else {
    api->unfollowWithId(content->user_id, done);
  }
}

// One author can have many posts in the feed, so each of them takes the new status and the whole
// table reloads instead of a single row.
void YQReaderClubViewController::reloadDataWithUserId(const std::optional<std::string>& userId,
                                                      double friendStatus) {
  for (const auto& content : contents_) {
    if (content->user_id == userId) content->friend_status = friendStatus;
  }
  tableView_->reloadData();
}

// Puts a newer object in place of the record with the same author and content id, stopping at the
// first match. The row reload then fills the row from the new object and renews its callbacks,
// which still held the old one.
void YQReaderClubViewController::reloadModel(const std::shared_ptr<YQContentModel>& content,
                                             const platform::IndexPath& indexPath) {
  if (!content) return;
  for (auto& entry : contents_) {
    if (entry->user_id == content->user_id && entry->content_id == content->content_id) {
      entry = content;
      break;
    }
  }
  reloadRow(indexPath);
}

// ---- Photo viewer

void YQReaderClubViewController::showPhotoBrowser(
    const std::vector<std::shared_ptr<platform::ImageView>>& views, long index,
    const std::shared_ptr<YQContentModel>& content) {
  std::vector<FCKPhotoPtr> thumbs;
  std::vector<FCKPhotoPtr> photos;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& view = views[i];
    auto parent = view->superview();
    // Viewer frames are in window coordinates, so each thumbnail's frame is converted from its
    // superview.
    const auto rect = parent ? parent->convertRectTo(view->frame(), nullptr) : view->frame();
    thumbs.push_back(FCKPhoto::initWithImage(view->image(), rect));
    const auto& images = content->images;
    std::optional<std::string> url;
    // Views and images share their index, because the picture row makes its views in the order of
    // the record's images. A missing image still gets an entry without an address, which keeps
    // both lists in step.
    if (i < images.size() && images[i]) url = images[i]->image_url;
    photos.push_back(FCKPhoto::initWithURL(url, rect));
  }
  // Both lists are stored before the viewer opens, since it asks this screen for its count and
  // photos through the delegate methods below.
  fckThumbPhotos_ = std::move(thumbs);
  fckPhotos_ = std::move(photos);
  showPhotoBrowserAtIndex(index);
}

void YQReaderClubViewController::showPhotoBrowserAtIndex(long index) {
  if (index < 0 || index >= static_cast<long>(fckPhotos_.size())) return;
  FCKPhotoView::initWithDelegate(self())->showWithImageIndex(index);
}

// The smaller of the two sizes, so that each index within the count has both a photo and a
// thumbnail.
long YQReaderClubViewController::numberPhotosForPhotoView(FCKPhotoView&) {
  return static_cast<long>(std::min(fckPhotos_.size(), fckThumbPhotos_.size()));
}

// An index outside the list gives null instead of reading past its end.
FCKPhotoPtr YQReaderClubViewController::photoForIndex(FCKPhotoView&, long index) {
  return index >= 0 && index < static_cast<long>(fckPhotos_.size()) ? fckPhotos_[index] : nullptr;
}

FCKPhotoPtr YQReaderClubViewController::thumbPhotoForIndex(FCKPhotoView&, long index) {
  return index >= 0 && index < static_cast<long>(fckThumbPhotos_.size()) ? fckThumbPhotos_[index]
                                                                         : nullptr;
}

// ---- Inline video

void YQReaderClubViewController::showVideoWithFrame(
    const platform::Rect& frame, const std::shared_ptr<YQContentModel>& content) {
  if (!content) return;
  YQUploadManager::manager().hideTaskHud();
  auto player = LTIJKMediaPlayerView::initWithFrame(frame);
  player->setHideCloseButton(true);
  player->setVideoTitle(content->title);
  player->setShouldAutoplay(true);
  player->setPauseInBackground(true);
  // The player keeps this action, so a strong pointer to itself would prevent its release.
  std::weak_ptr<LTIJKMediaPlayerView> weakPlayer = player;
  player->setBackButtonAction([weakPlayer] {
    if (auto shown = weakPlayer.lock()) shown->dismiss();
    YQUploadManager::manager().showTaskHud();
  });
  // Stored before any source is looked for: playVideoWithSource plays on this player, and the
  // lookups remember it to recognise their own answer later.
  playerView_ = player;
  // The player joins the window before going full screen, and isShownPlayer later takes a player
  // without a window for a closed one.
  if (auto window = platform::Application::shared().keyWindow()) window->addSubview(player);
  player->setFullScreenMode(true);
  postAudioShouldDown();
  const std::string id = content->content_id.value_or("");
  const auto stored = source_.find(id);
  // Sources found earlier play without a new lookup. An empty stored list counts as unknown, so
  // the next tap tries again.
  if (stored != source_.end() && !stored->second.empty()) {
    playVideoWithSource(stored->second);
  } else if (content->is_mvs == "1") {
    loadMVSVideo(content);
  } else {
    loadVodVideo(content);
  }
}

YQReaderClubViewController::Sources YQReaderClubViewController::ownSources(
    const nlohmann::json& videoPlayURL) {
  auto list = YQContentVideoSources::fromPlayURLs(videoPlayURL);
  if (!list.empty() || !videoPlayURL.is_object()) return list;
  // Only a lone original file in a format every player reads.
  const auto original = videoPlayURL.find("f0");
  if (original != videoPlayURL.end() && original->is_string() &&
      original->get<std::string>().find(".mp4") != std::string::npos) {
    list.push_back({1, std::string("原始"), original->get<std::string>()});
  }
  return list;
}

void YQReaderClubViewController::loadMVSVideo(const std::shared_ptr<YQContentModel>& content) {
  const auto& urls = content->video_play_url;
  const std::string id = content->content_id.value_or("");
  // Addresses that came with the record spare the lookup. Their list is stored and played
  // directly, as the player was opened in this same call.
  if (urls.is_object() && (urls.contains("f10") || urls.contains("f0"))) {
    storeAndPlay(id, ownSources(urls));
    return;
  }
  if (!lookups_.byPath) return;
  std::weak_ptr<YQReaderClubViewController> weak = self();
  // Remembers which player this request is for; by the time of the answer playerView_ may be
  // another one. Held weakly, so that a waiting lookup does not keep a closed player alive.
  std::weak_ptr<LTIJKMediaPlayerView> asked = playerView_;
  lookups_.byPath(content->resource_path.value_or(""),
                  [weak, id, asked](std::shared_ptr<YQTXYVideoPlayModel> model) {
                    // The answer comes off the main thread: nothing is touched before the hop.
                    platform::MainQueue::shared().async([weak, id, asked, model] {
                      auto screen = weak.lock();
                      if (!screen) return;
                      if (!model) {
                        screen->lookupFailed(asked);
                        return;
                      }
                      screen->lookupAnswered(
                          id, asked,
                          YQTXYViewModel::sortSource(YQContentVideoSources::fromPlayModel(*model)));
                    });
                  });
}

// Without a file id or a lookup function no request is made.
void YQReaderClubViewController::loadVodVideo(const std::shared_ptr<YQContentModel>& content) {
  if (YQTool::isEmptyString(content->vid) || !lookups_.byFileId) return;
  std::weak_ptr<YQReaderClubViewController> weak = self();
  std::weak_ptr<LTIJKMediaPlayerView> asked = playerView_;
  const std::string id = content->content_id.value_or("");
  lookups_.byFileId(content->vid, [weak, id, asked](nlohmann::json answer) {
    // The hop to the main queue comes before the screen is locked or any member touched, as in
    // loadMVSVideo. The answer is moved along, so it outlives the callback that received it.
    platform::MainQueue::shared().async([weak, id, asked, answer = std::move(answer)] {
      auto screen = weak.lock();
      if (!screen) return;
      auto list = YQContentVideoSources::fromPlaySet(answer);
      // No list at all counts as a failure and closes the player. An empty list is an answer,
      // which is stored but starts nothing.
      if (!list) {
        screen->lookupFailed(asked);
        return;
      }
      screen->lookupAnswered(id, asked, YQTXYViewModel::sortSource(std::move(*list)));
    });
  });
}

// Three things must hold: the player still exists, no later video has replaced it, and it is still
// in a window. The last test matters because the back button dismisses the player without clearing
// playerView_.
bool YQReaderClubViewController::isShownPlayer(
    const std::weak_ptr<LTIJKMediaPlayerView>& asked) const {
  const auto player = asked.lock();
  return player && player == playerView_ && player->window();
}

void YQReaderClubViewController::lookupFailed(const std::weak_ptr<LTIJKMediaPlayerView>& asked) {
  // A late failure for a video already closed or replaced leaves the one now shown alone.
  if (!isShownPlayer(asked)) return;
  YQTool::showMessage(kLookupFailedMessage);
  // Dismissed before the pointer is dropped, as the reset ends this screen's hold on the player.
  playerView_->dismiss();
  playerView_.reset();
}

void YQReaderClubViewController::lookupAnswered(const std::string& contentId,
                                                const std::weak_ptr<LTIJKMediaPlayerView>& asked,
                                                Sources list) {
  // The sources are kept for the record's next tap in any case; only the player opened for
  // this record plays them.
  if (isShownPlayer(asked)) {
    storeAndPlay(contentId, std::move(list));
  } else {
    source_[contentId] = std::move(list);
  }
}

// Stores the list under the record's id before playing it, so the next tap in showVideoWithFrame
// finds it without a lookup.
void YQReaderClubViewController::storeAndPlay(const std::string& contentId, Sources list) {
  source_[contentId] = list;
  playVideoWithSource(list);
}

// The last source is the highest definition; it plays on any network.
void YQReaderClubViewController::playVideoWithSource(const Sources& list) {
  if (list.empty() || !playerView_) return;
  playerView_->setSources(list);
  // Indexes start at 0, so three sources play number 2. The empty list was turned away above,
  // which keeps the index from becoming -1.
  playerView_->playSourceAtIndex(static_cast<long>(list.size()) - 1);
}
