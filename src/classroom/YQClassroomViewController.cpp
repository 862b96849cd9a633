/*
 * Shows the sub-channels of one age channel as a grid of up to two groups and keeps a copy for
 * each account on disk. At start the stored lists are read, then the service is asked for the ages
 * with a default channel, and that channel's id fetches the sub-channels. Picking another age goes
 * straight to the second request, as does a refresh once a channel is selected. The grid callbacks
 * read the two lists directly, so the grid is reloaded after an answer replaces them. The lists
 * are saved whenever the screen is about to disappear.
 */
#include "classroom/YQClassroomViewController.h"

#include "classroom/YQBookListViewController.h"
#include "classroom/YQChannelTitleButton.h"
#include "classroom/YQClassroomItemCell.h"
#include "classroom/YQClassroomOfferBooksCell.h"
#include "classroom/YQClassroomSectionHeaderView.h"
#include "classroom/YQSelectBabyAgeViewController.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "foundation/YQUserScopedKey.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "records/YQChannelModel.h"
#include "service/YQClassroomApi.h"

using platform::CollectionView;

namespace {
double screenWidth() { return platform::Display::main().size().width; }
const platform::Color kTitleColor = platform::Color::rgba(0.2, 0.2, 0.2, 1);
}  // namespace

platform::Size YQClassroomViewController::sizeForChannelItem(double screen) {
  // Two items share a row: 30 covers the side insets of 10 each and 10 between the items. A screen
  // 375 wide gives a width of 172.5 and a 16 : 9 picture about 97 high, plus the name's height.
  const double width = (screen - 30) * 0.5;
  return {width, width * 9 / 16 + YQClassroomItemCell::kNameHeight};
}

platform::Size YQClassroomViewController::sizeForOfferBookItem(double screen) {
  // One item fills a row, 1 narrower than the space between the insets. A screen 375 wide gives
  // 354 by about 149.6.
  return {screen - 21, (screen - 21) * 150 / 355};
}

// Both are defined here because api_ points to a type that the header only declares, and the
// unique_ptr needs it complete.
YQClassroomViewController::YQClassroomViewController() = default;
YQClassroomViewController::~YQClassroomViewController() = default;

// For handlers that may outlive the screen: they lock it when they run and stop if the screen is
// gone. It needs a shared owner, so it is not for the constructor.
std::weak_ptr<YQClassroomViewController> YQClassroomViewController::weakSelf() {
  return std::static_pointer_cast<YQClassroomViewController>(shared_from_this());
}

YQClassroomApi& YQClassroomViewController::api() {
  if (!api_) api_ = std::make_unique<YQClassroomApi>();
  return *api_;
}

const std::shared_ptr<CollectionView>& YQClassroomViewController::collectionView() {
  if (!collectionView_) {
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumLineSpacing(20);
    collectionView_ = std::make_shared<CollectionView>(platform::Rect{}, layout);
    collectionView_->setBackgroundColor(platform::Color::white());
    // Lets the grid be pulled down to refresh even when its items do not fill the screen.
    collectionView_->setAlwaysBounceVertical(true);
    auto self = std::static_pointer_cast<YQClassroomViewController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
  }
  return collectionView_;
}

const std::shared_ptr<platform::RefreshControl>& YQClassroomViewController::refreshControl() {
  if (!refreshControl_) {
    refreshControl_ = std::make_shared<platform::RefreshControl>();
    // The screen owns the control and the control keeps the handler, so a strong pointer would
    // form a cycle.
    auto weak = weakSelf();
    refreshControl_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->refreshChannels();
        },
        platform::ControlEventValueChanged);
  }
  return refreshControl_;
}

const std::shared_ptr<platform::Button>& YQClassroomViewController::channelDropdown() {
  if (!channelDropdown_) {
    channelDropdown_ = YQChannelTitleButton::make("classroom-dropdown-down");
    channelDropdown_->setName("channel-dropdown");
    channelDropdown_->addTarget(
        std::static_pointer_cast<YQClassroomViewController>(shared_from_this()),
        &YQClassroomViewController::showBabyController, platform::ControlEventTouchUpInside);
  }
  return channelDropdown_;
}

// ---- Life cycle

void YQClassroomViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(yq_backgroundColor());
  root->addSubview(collectionView());
  collectionView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(root).offset(10);
    make.left().right().bottom().equalTo(root);
  });
  // The classes must be registered before the grid asks for its first cell or header, since
  // dequeuing finds them by these identifiers.
  collectionView()->registerCellClass<YQClassroomItemCell>(YQClassroomItemCell::reuseIdentifier());
  collectionView()->registerSupplementaryViewClass<YQClassroomSectionHeaderView>(
      CollectionView::kElementKindSectionHeader, YQClassroomSectionHeaderView::reuseIdentifier());
  collectionView()->registerCellClass<YQClassroomOfferBooksCell>(
      YQClassroomOfferBooksCell::reuseIdentifier());
  collectionView()->addSubview(refreshControl());
  fetchWithLocal();
}

void YQClassroomViewController::viewWillDisappear(bool) { saveToLocal(); }

// ---- Cache

void YQClassroomViewController::fetchWithLocal() {
  auto& db = YQDBManager::manager();
  // Each account reads only the copy made for it (none while nobody is signed in).
  auto first = [&](const char* key) -> std::optional<YQDBObject> {
    const auto scoped = YQUserScopedKey::forKey(key);
    // Nobody signed in and no stored row both come out as no value, which the callers treat as
    // nothing stored.
    if (!scoped) return std::nullopt;
    auto rows = db.objectForKey(*scoped, kLocalTable);
    if (!rows.isFound()) return std::nullopt;
    return rows.value().front();
  };
  auto selected = first(kSelectedChannelKey);
  // Read before the ages because updateChannelDropdown, called below, puts this channel in the
  // title.
  selectedBabyChannel_ = selected ? selected->record<YQChannelModel>() : nullptr;
  if (auto ages = first(kAgesKey); ages && !ages->records<YQChannelModel>().empty()) {
    auto list = ages->records<YQChannelModel>();
    // This appends, as do the two inserts below, so the lists must be empty beforehand, as they
    // are when viewDidLoad calls this.
    babyAges_.insert(babyAges_.end(), list.begin(), list.end());
    updateChannelDropdown();
  }
  if (auto books = first(kBookListKey); books && !books->records<YQChannelModel>().empty()) {
    auto list = books->records<YQChannelModel>();
    bookList_.insert(bookList_.end(), list.begin(), list.end());
  }
  auto cached = first(kChannelsKey);
  // Stored channels alone decide the delay. If just book lists were stored, the service is asked
  // at once.
  if (cached && !cached->records<YQChannelModel>().empty()) {
    auto list = cached->records<YQChannelModel>();
    channels_.insert(channels_.end(), list.begin(), list.end());
    // The delayed load holds the screen until it has run.
    auto self = std::static_pointer_cast<YQClassroomViewController>(shared_from_this());
    platform::MainQueue::shared().after(kCachedLoadDelay, [self] { self->loadBabyChannels(); });
  } else {
    loadBabyChannels();
  }
}

void YQClassroomViewController::saveToLocal() {
  auto& db = YQDBManager::manager();
  // An unset channel is stored as nothing and reads back as unset.
  const std::vector<std::pair<const char*, YQDBObject>> copies = {
      {kAgesKey, YQDBObject(babyAges_)},
      {kBookListKey, YQDBObject(bookList_)},
      {kChannelsKey, YQDBObject(channels_)},
      {kSelectedChannelKey,
       selectedBabyChannel_ ? YQDBObject(selectedBabyChannel_) : YQDBObject(nlohmann::json())},
  };
  // With nobody signed in nothing is written or removed, and the one-time removal below waits for
  // a later save.
  if (!YQUserScopedKey::forKey(kAgesKey)) return;
  // Copies were once shared by every account: the first save of a signed-in account removes
  // them, once for the home.
  auto& defaults = platform::UserDefaults::standard();
  if (!defaults.boolForKey(kSharedCopiesRemovedKey)) {
    // These are the bare keys without an account's id, so no account's own copy is touched.
    for (const auto& [key, copy] : copies) db.deleteObjectForKey(key, kLocalTable);
    defaults.setBool(kSharedCopiesRemovedKey, true);
  }
  for (const auto& [key, copy] : copies) {
    // Only this account's rows are replaced; the other accounts' copies stay theirs.
    const auto scoped = YQUserScopedKey::forKey(key);
    if (!scoped) return;
    // Deleting before inserting keeps a single row for each key, which is why the reader takes
    // just the front one.
    db.deleteObjectForKey(*scoped, kLocalTable);
    db.insertObject(copy, *scoped, kLocalTable);
  }
}

// ---- Loading

void YQClassroomViewController::loadBabyChannels() {
  auto weak = weakSelf();
  api().getChannels([weak](YQClassroomApi::OptionalList<YQChannelModel> ages,
                           std::shared_ptr<YQChannelModel> defaultChannel) {
    auto self = weak.lock();
    if (!self) return;
    // No list means the request failed: the message is shown and the ages, the selection and the
    // grid stay as they were.
    if (!ages) {
      YQTool::showMessage(kLoadFailed);
      self->refreshControl()->endRefreshing();
      return;
    }
    self->babyAges_ = *ages;
    // The service's default replaces the channel read from disk, so the title is updated right
    // after it.
    self->selectedBabyChannel_ = defaultChannel;
    self->updateChannelDropdown();
    if (defaultChannel) {
      // The refresh control keeps spinning through this second request, which ends it. Without a
      // default channel no request follows, so the other branch ends it itself.
      self->loadHomeChannelsWithId(defaultChannel->channel_id);
    } else {
      self->refreshControl()->endRefreshing();
    }
  });
}

void YQClassroomViewController::loadHomeChannelsWithId(
    const std::optional<std::string>& channelId) {
  auto weak = weakSelf();
  // Without an id there is nothing to ask for. The grid keeps its items, but a refresh that is
  // under way must still end.
  if (!channelId) {
    refreshControl()->endRefreshing();
    return;
  }
  api().gethomeChannelsWithId(channelId, [weak](YQClassroomApi::OptionalList<YQChannelModel> list) {
    auto self = weak.lock();
    if (!self) return;
    if (list) {
      // Cleared only once a new list has arrived, so a failed load leaves the old items on show.
      self->bookList_.clear();
      self->channels_.clear();
      for (const auto& channel : *list) {
        // Splits the answer and keeps its order: flags "1", "0", "1" put the first and third in
        // the book lists and the second in the channels. A null entry also lands in the channels,
        // so the cell code has to allow for null.
        if (channel && channel->is_booksheet == "1") {
          self->bookList_.push_back(channel);
        } else {
          self->channels_.push_back(channel);
        }
      }
      self->collectionView()->reloadData();
    } else {
      YQTool::showMessage(kLoadFailed);
    }
    self->refreshControl()->endRefreshing();
  });
}

void YQClassroomViewController::refreshChannels() {
  // A selected channel needs only its sub-channels again. With none, as after a failed first load,
  // the whole chain starts over with the ages.
  if (selectedBabyChannel_) {
    loadHomeChannelsWithId(selectedBabyChannel_->channel_id);
  } else {
    loadBabyChannels();
  }
}

// ---- Age channel

void YQClassroomViewController::updateChannelDropdown() {
  YQChannelTitleButton::setChannel(*channelDropdown(), selectedBabyChannel_, kTitleColor);
  navigationItem()->setTitleView(channelDropdown());
}

void YQClassroomViewController::showBabyController(platform::Control&) {
  auto dropdown = std::make_shared<YQSelectBabyAgeViewController>(babyAges_);
  // The chosen age comes back through selectBabyAgeChannel.
  dropdown->delegate = std::static_pointer_cast<YQClassroomViewController>(shared_from_this());
  dropdown->setSelectedChannel(selectedBabyChannel_);
  auto nav = platform::NavigationController::make(dropdown);
  nav->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
  // Presented from the navigation controller; when the screen has none, nothing is shown.
  if (auto own = navigationController()) own->present(nav, true);
}

void YQClassroomViewController::selectBabyAgeChannel(
    const std::shared_ptr<YQChannelModel>& channel) {
  // Stored first, since the title update below and later refreshes read it. A null channel leads
  // to a load without an id, which leaves the grid unchanged.
  selectedBabyChannel_ = channel;
  loadHomeChannelsWithId(channel ? channel->channel_id : std::nullopt);
  updateChannelDropdown();
}

// ---- Grid

bool YQClassroomViewController::isBookListSection(int section) const {
  // Section 0 changes its meaning with the data: it holds the book lists if there are any,
  // otherwise the channels. The callbacks must ask here instead of testing the number themselves.
  return section == 0 && !bookList_.empty();
}

const YQClassroomViewController::Channels& YQClassroomViewController::channelsOfSection(
    int section) const {
  return isBookListSection(section) ? bookList_ : channels_;
}

int YQClassroomViewController::numberOfSectionsInCollectionView(CollectionView&) {
  // An empty group gets no section and so no header. Two book lists and five channels give two
  // sections, five channels alone give one, and two empty lists give none.
  return (bookList_.empty() ? 0 : 1) + (channels_.empty() ? 0 : 1);
}

int YQClassroomViewController::numberOfItemsInSection(CollectionView&, int section) {
  return static_cast<int>(channelsOfSection(section).size());
}

platform::CollectionViewCellPtr YQClassroomViewController::cellForItemAtIndexPath(
    CollectionView& collection, const platform::IndexPath& path) {
  // The path is used unchecked, so it must match the counts reported from the same lists.
  const auto& channel = channelsOfSection(path.section)[path.item];
  platform::CollectionViewCellPtr cell;
  if (isBookListSection(path.section)) {
    auto books = std::static_pointer_cast<YQClassroomOfferBooksCell>(
        collection.dequeueReusableCell(YQClassroomOfferBooksCell::reuseIdentifier(), path));
    books->updateWithCoverUrl(channel ? channel->cover_img : std::nullopt);
    cell = books;
  } else {
    auto item = std::static_pointer_cast<YQClassroomItemCell>(
        collection.dequeueReusableCell(YQClassroomItemCell::reuseIdentifier(), path));
    item->updateWithCoverUrl(channel ? channel->cover_img : std::nullopt,
                             channel ? channel->channel_name : std::nullopt);
    cell = item;
  }
  // An id of "12" gives the name "channel-12"; a null channel or one without an id gives just
  // "channel-".
  cell->setName("channel-" + (channel ? channel->channel_id.value_or("") : std::string()));
  return cell;
}

std::shared_ptr<platform::CollectionReusableView>
YQClassroomViewController::viewForSupplementaryElementOfKind(CollectionView& collection,
                                                             const std::string& kind,
                                                             const platform::IndexPath& path) {
  auto header = std::static_pointer_cast<YQClassroomSectionHeaderView>(
      collection.dequeueReusableSupplementaryView(
          kind, YQClassroomSectionHeaderView::reuseIdentifier(), path));
  // Uses the same test as the items, so the title matches the group even when the channels move up
  // to section 0.
  header->titleLabel()->setText(isBookListSection(path.section) ? kBookListTitle : kChannelTitle);
  return header;
}

std::optional<platform::Size> YQClassroomViewController::sizeForItemAtIndexPath(
    CollectionView&, platform::CollectionViewFlowLayout&, const platform::IndexPath& path) {
  return isBookListSection(path.section) ? sizeForOfferBookItem(screenWidth())
                                         : sizeForChannelItem(screenWidth());
}

std::optional<platform::Size> YQClassroomViewController::referenceSizeForHeaderInSection(
    CollectionView&, platform::CollectionViewFlowLayout&, int) {
  return platform::Size{screenWidth(), 32};
}

void YQClassroomViewController::didSelectItemAtIndexPath(CollectionView&,
                                                         const platform::IndexPath& path) {
  const auto& list = channelsOfSection(path.section);
  // The path is checked against the list as it is now; a tap outside it does nothing.
  if (path.item < 0 || path.item >= static_cast<int>(list.size())) return;
  auto books = YQBookListViewController::initWithChannel(list[path.item]);
  // Set before the push, because the bottom bar's state is decided when the page is pushed.
  books->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(books, true);
}
