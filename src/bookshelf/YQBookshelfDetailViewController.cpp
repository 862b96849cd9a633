/*
 * Drives a book's detail screen: a head cell in section 0 and one tile for each service the book
 * offers in section 1. The handed-over record is shown first and replaced when the detail request
 * answers. A tapped tile opens its list at once if that list is already held; otherwise
 * selectService blocks selection, requestService fetches the list, and finishService frees
 * selection and opens what arrived. Both bar buttons act on the current book_, and they do nothing
 * without one.
 */
#include "bookshelf/YQBookshelfDetailViewController.h"

#include "bookshelf/YQBookshelfArticlesViewController.h"
#include "bookshelf/YQBookshelfCoursesViewController.h"
#include "bookshelf/YQBookshelfDetailBookCell.h"
#include "bookshelf/YQBookshelfDetailServiceCell.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "platform/base/Weakly.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "player/YQPlayerModel.h"
#include "playerscreens/YQMusicPlayerViewController.h"
#include "playerscreens/YQVideoPlayerViewController.h"
#include "publish/YQWriteRecordNavView.h"
#include "service/YQBooksApi.h"
#include "share/YQShareAppView.h"

using platform::CollectionView;
using platform::IndexPath;

namespace {
using Flag = records::Flag YQBookOfBookshelfModel::*;

// Ties a flag of the book record to the tile it switches on, so a new service needs a row in the
// table besides its cases in the switches below.
struct ServiceEntry {
  Flag flag;
  YQBookshelfDetailViewController::Service service;
};

// The services in the order the tiles show them.
const std::vector<ServiceEntry>& serviceTable() {
  static const std::vector<ServiceEntry> table = {
      {&YQBookOfBookshelfModel::is_audio,
       {YQBookshelfDetailViewController::ServiceKind::Audio, "听音频", "bookshelf-book-audios"}},
      {&YQBookOfBookshelfModel::is_course,
       {YQBookshelfDetailViewController::ServiceKind::Courses, "学课程", "bookshelf-book-courses"}},
      {&YQBookOfBookshelfModel::is_video,
       {YQBookshelfDetailViewController::ServiceKind::Video, "看视频", "bookshelf-book-videos"}},
      {&YQBookOfBookshelfModel::is_content,
       {YQBookshelfDetailViewController::ServiceKind::Articles, "读者分享",
        "bookshelf-book-articles"}},
  };
  return table;
}

double detailScreenWidth() { return platform::Display::main().size().width; }

// A null book, a missing id and an empty id all count as none. After a true result both the book
// and its id may be dereferenced.
bool hasIsbnId(const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  return book && book->isbn_id && !book->isbn_id->empty();
}

// Null entries are dropped, and a missing list gives an empty one, which holdsList() treats as not
// loaded.
YQBookshelfDetailViewController::Items playerItems(
    const std::optional<std::vector<std::shared_ptr<YQCourseResourceModel>>>& resources) {
  YQBookshelfDetailViewController::Items items;
  if (resources) {
    for (const auto& resource : *resources) {
      if (resource) items.push_back(YQPlayerModel::initWithResource(*resource));
    }
  }
  return items;
}

// One prototype of each cell class measures every item for the life of the process.
YQBookshelfDetailBookCell& bookPrototype() {
  // The cell keeps its last contents between calls, so it has to be filled for the item in
  // question before it is measured.
  static const auto cell = std::make_shared<YQBookshelfDetailBookCell>();
  return *cell;
}
YQBookshelfDetailServiceCell& servicePrototype() {
  static const auto cell = std::make_shared<YQBookshelfDetailServiceCell>();
  return *cell;
}
}  // namespace

YQBookshelfDetailViewController::YQBookshelfDetailViewController(
    std::shared_ptr<YQBookOfBookshelfModel> book)
    : book_(std::move(book)) {}

YQBookshelfDetailViewController::~YQBookshelfDetailViewController() = default;

void YQBookshelfDetailViewController::setBook(std::shared_ptr<YQBookOfBookshelfModel> book) {
  book_ = std::move(book);
  // Before the grid exists there is nothing to reload; it will read book_ when it is built.
  if (collectionView_) collectionView_->reloadData();
}

// Computed afresh from the flags at each call, so item numbers refer to this filtered list and not
// to the table. With only audio and video on, item 0 is Audio and item 1 is Video.
std::vector<YQBookshelfDetailViewController::Service> YQBookshelfDetailViewController::services()
    const {
  std::vector<Service> list;
  if (!book_) return list;
  for (const auto& entry : serviceTable()) {
    // The entry holds a pointer to member, which picks that flag out of the current book.
    if ((*book_).*entry.flag) list.push_back(entry.service);
  }
  return list;
}

double YQBookshelfDetailViewController::serviceWidth(std::size_t serviceCount) {
  // One or two tiles take a full row each. From three on they go in pairs: on a 375 wide screen
  // each is 177.5, so two use 355 and leave 20 over.
  return serviceCount < 3 ? detailScreenWidth() : detailScreenWidth() / 2 - 10;
}

const std::shared_ptr<CollectionView>& YQBookshelfDetailViewController::collectionView() {
  if (!collectionView_) {
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setScrollDirection(platform::CollectionScrollDirection::Vertical);
    collectionView_ = std::make_shared<CollectionView>(platform::Rect{}, layout);
    collectionView_->setBackgroundColor(platform::Color::clear());
    collectionView_->registerCellClass<YQBookshelfDetailBookCell>(
        YQBookshelfDetailBookCell::reuseIdentifier());
    collectionView_->registerCellClass<YQBookshelfDetailServiceCell>(
        YQBookshelfDetailServiceCell::reuseIdentifier());
    // Needs a shared_ptr that already owns the screen, so collectionView() cannot be called while
    // it is being constructed.
    auto self = std::static_pointer_cast<YQBookshelfDetailViewController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
  }
  return collectionView_;
}

const std::shared_ptr<platform::BarButtonItem>& YQBookshelfDetailViewController::shareItem() {
  if (!shareItem_) {
    auto self = std::static_pointer_cast<YQBookshelfDetailViewController>(shared_from_this());
    shareItem_ = platform::BarButtonItem::withImage(
        platform::Image::named("navigation-bar-share"), platform::BarButtonItemStyle::Plain,
        platform::weakly(self, [](YQBookshelfDetailViewController& screen,
                                  platform::BarButtonItem&) { screen.shareAction(); }));
    shareItem_->barView()->setName("分享绘本");
  }
  return shareItem_;
}

const std::shared_ptr<platform::BarButtonItem>& YQBookshelfDetailViewController::writeItem() {
  if (!writeItem_) {
    auto self = std::static_pointer_cast<YQBookshelfDetailViewController>(shared_from_this());
    writeItem_ = platform::BarButtonItem::withImage(
        platform::Image::named("navigation-bar-write-black"), platform::BarButtonItemStyle::Plain,
        platform::weakly(self, [](YQBookshelfDetailViewController& screen,
                                  platform::BarButtonItem&) { screen.writeAction(); }));
    writeItem_->barView()->setName("写阅读记录");
  }
  return writeItem_;
}

// One client is created on first use and serves every request of this screen; the progress setting
// is applied again each time it is handed out.
std::shared_ptr<YQBooksApi> YQBookshelfDetailViewController::api() {
  if (!booksApi_) booksApi_ = std::make_shared<YQBooksApi>();
  booksApi_->setShowProgressView(true);
  return booksApi_;
}

void YQBookshelfDetailViewController::viewDidLoad() {
  setTitle("绘本详情");
  // The outermost item comes first.
  navigationItem()->setRightBarButtonItems({shareItem(), writeItem()});
  auto root = view();
  root->setBackgroundColor(platform::Color::white());
  auto grid = collectionView();
  root->addSubview(grid);
  grid->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  // Asked for last, when the grid is in place: the record handed over stays on screen until the
  // answer comes.
  loadDetail();
}

void YQBookshelfDetailViewController::loadDetail() {
  // A record without its ISBN id names no book: nothing to ask.
  if (!hasIsbnId(book_)) return;
  auto self = std::static_pointer_cast<YQBookshelfDetailViewController>(shared_from_this());
  api()->getDetailOfBook(book_->isbn_id,
                         platform::weakly(self, [](YQBookshelfDetailViewController& screen,
                                                   std::shared_ptr<YQBookOfBookshelfModel> book) {
                           // The answer replaces the record whatever it is; a null one leaves the
                           // grid without sections.
                           screen.setBook(std::move(book));
                         }));
}

void YQBookshelfDetailViewController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBookshelfDetailViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// ---- Collection

int YQBookshelfDetailViewController::numberOfSectionsInCollectionView(CollectionView&) {
  return book_ ? 2 : 0;
}

int YQBookshelfDetailViewController::numberOfItemsInSection(CollectionView&, int section) {
  if (!book_) return 0;
  // Section 0 is the head, section 1 the tiles.
  return section == 0 ? 1 : static_cast<int>(services().size());
}

platform::CollectionViewCellPtr YQBookshelfDetailViewController::cellForItemAtIndexPath(
    CollectionView& grid, const IndexPath& indexPath) {
  if (indexPath.section == 0) {
    auto cell = std::dynamic_pointer_cast<YQBookshelfDetailBookCell>(
        grid.dequeueReusableCell(YQBookshelfDetailBookCell::reuseIdentifier(), indexPath));
    cell->setBook(book_);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<YQBookshelfDetailServiceCell>(
      grid.dequeueReusableCell(YQBookshelfDetailServiceCell::reuseIdentifier(), indexPath));
  const auto list = services();
  // The index is checked against the list as it is now; an item beyond it keeps the dequeued cell
  // unfilled.
  if (indexPath.item < static_cast<int>(list.size())) {
    cell->setIconImage(platform::Image::named(list[indexPath.item].icon));
    cell->setTitle(list[indexPath.item].title);
  }
  return cell;
}

std::optional<platform::Size> YQBookshelfDetailViewController::sizeForItemAtIndexPath(
    CollectionView&, platform::CollectionViewFlowLayout&, const IndexPath& indexPath) {
  if (indexPath.section == 0) {
    auto& cell = bookPrototype();
    // Filled by the same setBook as the visible cell, so the measured height includes the same
    // choice of arrangement. Sections exist only while there is a book.
    cell.setBook(book_);
    const double width = detailScreenWidth();
    // The width is given and the height comes from the cell's constraints, so a long introduction
    // makes the head taller and is not cut.
    return platform::Size{width, cell.contentView()->systemLayoutSizeFitting(width).height};
  }
  const auto list = services();
  // The width depends on the number of tiles, not on the item, so all tiles are equally wide.
  const double width = serviceWidth(list.size());
  auto& cell = servicePrototype();
  if (indexPath.item < static_cast<int>(list.size())) {
    cell.setIconImage(platform::Image::named(list[indexPath.item].icon));
    cell.setTitle(list[indexPath.item].title);
  }
  return platform::Size{width, cell.contentView()->systemLayoutSizeFitting(width).height};
}

void YQBookshelfDetailViewController::didSelectItemAtIndexPath(CollectionView&,
                                                               const IndexPath& indexPath) {
  // Taps on the head do nothing.
  if (indexPath.section != 1) return;
  const auto list = services();
  if (indexPath.item >= static_cast<int>(list.size())) return;
  selectService(list[indexPath.item].kind);
}

// ---- Tiles

bool YQBookshelfDetailViewController::holdsList(ServiceKind kind) const {
  // An empty list stands for one not loaded yet. A service that answered with nothing is therefore
  // asked again at the next tap.
  switch (kind) {
    case ServiceKind::Audio:
      return !audios_.empty();
    case ServiceKind::Video:
      return !vidoes_.empty();
    case ServiceKind::Courses:
      return !courses_.empty();
    case ServiceKind::Articles:
      return !articles_.empty();
  }
  return false;
}

void YQBookshelfDetailViewController::selectService(ServiceKind kind) {
  // A list already fetched opens directly, without another request and without blocking selection.
  if (holdsList(kind)) {
    openService(kind);
    return;
  }
  // Without an ISBN id there is no list to ask for.
  if (!hasIsbnId(book_)) return;
  // Further taps wait until this list has opened or its request has ended.
  collectionView()->setAllowsSelection(false);
  requestService(kind, *book_->isbn_id);
}

// Each callback stores its list first and then calls finishService, which reads that list and is
// the one place that allows selection again. A new service has to keep to this, or the tiles stay
// blocked after its first request.
void YQBookshelfDetailViewController::requestService(ServiceKind kind, const std::string& isbnId) {
  auto self = std::static_pointer_cast<YQBookshelfDetailViewController>(shared_from_this());
  auto books = api();
  switch (kind) {
    case ServiceKind::Audio:
      books->getAudiosOfBook(
          isbnId,
          platform::weakly(self, [](YQBookshelfDetailViewController& screen, auto resources) {
            screen.audios_ = playerItems(resources);
            screen.finishService(ServiceKind::Audio);
          }));
      break;
    case ServiceKind::Video:
      books->getVideosOfBook(
          isbnId,
          platform::weakly(self, [](YQBookshelfDetailViewController& screen, auto resources) {
            screen.vidoes_ = playerItems(resources);
            screen.finishService(ServiceKind::Video);
          }));
      break;
    case ServiceKind::Courses:
      books->getCoursesOfBook(
          isbnId, platform::weakly(self, [](YQBookshelfDetailViewController& screen, auto courses) {
            // Stored whatever it is; an empty list opens nothing.
            screen.courses_ = courses.value_or(decltype(screen.courses_){});
            screen.finishService(ServiceKind::Courses);
          }));
      break;
    case ServiceKind::Articles:
      books->getArticlesOfBook(
          isbnId,
          platform::weakly(self, [](YQBookshelfDetailViewController& screen, auto articles) {
            // A missing or empty answer leaves articles_ as it was, which is empty, since only an
            // empty list is requested.
            if (articles && !articles->empty()) screen.articles_ = *articles;
            screen.finishService(ServiceKind::Articles);
          }));
      break;
  }
}

void YQBookshelfDetailViewController::finishService(ServiceKind kind) {
  // Selection returns whatever the outcome, before anything opens, so the tiles work again after
  // an empty answer and when the user comes back.
  collectionView()->setAllowsSelection(true);
  if (holdsList(kind)) openService(kind);
}

void YQBookshelfDetailViewController::push(
    const std::shared_ptr<platform::ViewController>& screen) {
  // Outside a navigation controller the screen is simply not shown.
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void YQBookshelfDetailViewController::openService(ServiceKind kind) {
  // The detail may have failed while the list was on its way: without a book nothing opens.
  if (!book_) return;
  switch (kind) {
    case ServiceKind::Audio: {
      auto player = YQMusicPlayerViewController::initWithPlayerItemLs(
          audios_, YQMusicPlayerViewController::kSourceBookDetail);
      // The player is pushed onto the navigation stack here, not presented.
      player->setIsPresented(false);
      player->setIsbn_id(book_->isbn_id);
      player->setBookname(book_->bookname);
      player->setBuyUrl(book_->shop_url);
      push(player);
      player->reloadPlayItems();
      break;
    }
    case ServiceKind::Video: {
      auto player = YQVideoPlayerViewController::initWithPlayerItemLs(
          vidoes_, YQVideoPlayerViewController::kFromBookDetail);
      player->setIsPresented(false);
      player->setIsbn_id(book_->isbn_id);
      player->setBookname(book_->bookname);
      player->setBuyUrl(book_->shop_url);
      push(player);
      break;
    }
    case ServiceKind::Courses:
      // A single course skips the list and opens its page directly. An empty list does not get
      // this far, since both callers check holdsList() first.
      if (courses_.size() == 1) {
        push(std::make_shared<YQClassroomCoursePageViewController>(
            courses_.front()->course_id.value_or(""),
            YQClassroomCoursePageViewController::FromBookshelf));
      } else {
        // The list screen receives its own copy of the vector, while the course records in it stay
        // shared.
        push(std::make_shared<YQBookshelfCoursesViewController>(courses_));
      }
      break;
    case ServiceKind::Articles: {
      auto shares = std::make_shared<YQBookshelfArticlesViewController>(articles_);
      shares->setIsbnId(book_->isbn_id);
      shares->setBookname(book_->bookname);
      push(shares);
      break;
    }
  }
}

// ---- Bar buttons

void YQBookshelfDetailViewController::shareAction() {
  // A failed detail load leaves no book to share.
  if (!book_) return;
  // Created at the first tap and kept for later ones. The contents are set again every time,
  // because the detail request may have replaced the book in between.
  if (!shareView_) {
    shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  }
  shareView_->setShareImageUrl(book_->bookshelf_img);
  shareView_->setShareTitle(book_->bookname);
  shareView_->setShareText(book_->book_brief);
  // The second argument joins the fixed prefix and the ISBN id; without an id the prefix stands
  // alone.
  shareView_->setShareUrl(book_->share_url.value_or(""),
                          kShareSchemePrefix + book_->isbn_id.value_or(""));
  shareView_->show();
}

void YQBookshelfDetailViewController::writeAction() {
  if (!book_) return;
  // Kept after the first use like the share view, and given the current book's id and name before
  // each showing.
  if (!writeRecordView_) {
    writeRecordView_ = std::make_shared<YQWriteRecordNavView>(shared_from_this());
  }
  writeRecordView_->setIsbn_id(book_->isbn_id);
  writeRecordView_->setBookname(book_->bookname);
  writeRecordView_->show();
}
