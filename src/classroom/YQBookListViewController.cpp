/*
 * Shows the books of one source, a channel or a goods item, and opens the articles of a tapped
 * book. The factory that made the screen fixes the source; viewDidLoad builds the list, sets the
 * title and starts the matching request. An answer with a list replaces books_ and reloads the
 * collection view, whose callbacks then read books_ and introduceDict_ for counts, cells and
 * sizes. Both requests hold the screen weakly, so an answer that comes after it is gone is
 * dropped.
 */
#include "classroom/YQBookListViewController.h"

#include "bookshelf/YQArticlesOfBookViewController.h"
#include "classroom/YQBookListCell.h"
#include "classroom/YQClassroomBookListHeaderView.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationController.h"
#include "records/YQBookOfChannelModel.h"
#include "records/YQChannelModel.h"
#include "service/YQClassroomApi.h"

using platform::CollectionView;

std::shared_ptr<YQBookListViewController> YQBookListViewController::initWithChannel(
    const std::shared_ptr<YQChannelModel>& channel) {
  // The constructor is private, which std::make_shared cannot reach, so the object is created with
  // new and owned at once. That ownership is what shared_from_this() relies on later.
  std::shared_ptr<YQBookListViewController> screen(new YQBookListViewController(kChannel));
  screen->channelModel_ = channel;
  return screen;
}

std::shared_ptr<YQBookListViewController> YQBookListViewController::initWithGoodsId(
    const std::string& goodsId) {
  std::shared_ptr<YQBookListViewController> screen(new YQBookListViewController(kGoods));
  screen->goodsId_ = goodsId;
  return screen;
}

YQBookListViewController::YQBookListViewController(int sourceType)
    : sourceType_(sourceType), api_(std::make_unique<YQClassroomApi>()) {}

YQBookListViewController::~YQBookListViewController() = default;

const std::shared_ptr<CollectionView>& YQBookListViewController::collectionView() {
  // Built on first use, since the loading callbacks ask for it as well as viewDidLoad. It needs
  // shared_from_this(), so it cannot be called from the constructor.
  if (!collectionView_) {
    collectionView_ = std::make_shared<CollectionView>(
        platform::Rect{}, std::make_shared<platform::CollectionViewFlowLayout>());
    collectionView_->setBackgroundColor(platform::Color::white());
    auto self = std::static_pointer_cast<YQBookListViewController>(shared_from_this());
    collectionView_->setDelegate(self);
    collectionView_->setDataSource(self);
  }
  return collectionView_;
}

void YQBookListViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(platform::Color::white());
  root->addSubview(collectionView());
  collectionView()->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  // Cell and header classes are registered before a request starts, because the data source
  // methods dequeue by these identifiers and cast the result to these types.
  collectionView()->registerCellClass<YQBookListCell>(YQBookListCell::reuseIdentifier());
  collectionView()->registerSupplementaryViewClass<YQClassroomBookListHeaderView>(
      CollectionView::kElementKindSectionHeader, YQClassroomBookListHeaderView::reuseIdentifier());
  if (sourceType_ == kChannel) {
    // Without a channel model or a name the title stays unset, and loadChannelBooks can fill it
    // from the answer.
    setTitle(channelModel_ ? channelModel_->channel_name : std::nullopt);
    loadChannelBooks();
  } else {
    // goods_name is read once, here, so a caller has to set it before the view loads; setting it
    // later does not change the title.
    setTitle(goods_name ? *goods_name : "书籍列表");
    loadGoodsBooks();
  }
}

void YQBookListViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBookListViewController::viewDidAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void YQBookListViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQBookListViewController::loadChannelBooks() {
  api_->setShowProgressView(true);
  std::weak_ptr<YQBookListViewController> weak =
      std::static_pointer_cast<YQBookListViewController>(shared_from_this());
  api_->getBooksOfChannel(
      channelModel_ ? channelModel_->channel_id : std::nullopt,
      [weak](YQClassroomApi::OptionalList<YQBookOfChannelModel> books,
             std::optional<YQClassroomApi::ChannelFacts> facts) {
        auto self = weak.lock();
        if (!self) return;
        // No list means the books and facts already held stay and a message is shown. An empty
        // list still counts as an answer: it clears the screen and shows no message.
        if (books) {
          self->books_ = *books;
          self->introduceDict_ = facts;
          // The answer's channel name is a fallback only; a title that came from the channel model
          // is kept.
          if (YQTool::isEmptyString(self->title()) && facts && facts->count("channel_name")) {
            self->setTitle(facts->at("channel_name"));
          }
        } else {
          YQTool::showMessage(kNoMore);
        }
        self->collectionView()->reloadData();
      });
}

void YQBookListViewController::loadGoodsBooks() {
  api_->setShowProgressView(true);
  std::weak_ptr<YQBookListViewController> weak =
      std::static_pointer_cast<YQBookListViewController>(shared_from_this());
  api_->getBooksWithGoodsId(goodsId_,
                            [weak](YQClassroomApi::OptionalList<YQBookOfChannelModel> books) {
                              auto self = weak.lock();
                              if (!self) return;
                              // A missing list leaves the current books in place and skips the
                              // reload, unlike the channel request, which reloads either way.
                              if (!books) {
                                YQTool::showMessage(kNoMore);
                                return;
                              }
                              self->books_ = *books;
                              self->collectionView()->reloadData();
                            });
}

std::optional<std::string> YQBookListViewController::introduceImage() const {
  // No facts yet, or facts without this key, both mean no picture. The header's size and its
  // content both go through this method, so they agree on whether there is one.
  if (!introduceDict_) return std::nullopt;
  auto found = introduceDict_->find("introduce_img");
  if (found == introduceDict_->end()) return std::nullopt;
  return found->second;
}

int YQBookListViewController::numberOfItemsInSection(CollectionView&, int) {
  return static_cast<int>(books_.size());
}

platform::CollectionViewCellPtr YQBookListViewController::cellForItemAtIndexPath(
    CollectionView& collection, const platform::IndexPath& path) {
  auto cell = std::static_pointer_cast<YQBookListCell>(
      collection.dequeueReusableCell(YQBookListCell::reuseIdentifier(), path));
  // Not range-checked: the index must lie within the count given by numberOfItemsInSection, so
  // books_ and the collection view have to be kept in step by reloading after each change.
  const auto& book = books_[path.item];
  // Items count from 0 and the shown numbers from 1, so item 0 is labelled 1. A book with no lock
  // value counts as unlocked.
  cell->updateWithCoverUrl(book->goods_img, path.item + 1, book->is_locked.value_or(0) != 0);
  cell->setName("book-" + book->isbn_id.value_or(""));
  return cell;
}

std::shared_ptr<platform::CollectionReusableView>
YQBookListViewController::viewForSupplementaryElementOfKind(CollectionView& collection,
                                                            const std::string& kind,
                                                            const platform::IndexPath& path) {
  auto header = std::static_pointer_cast<YQClassroomBookListHeaderView>(
      collection.dequeueReusableSupplementaryView(
          kind, YQClassroomBookListHeaderView::reuseIdentifier(), path));
  if (auto image = introduceImage()) header->setImageUrl(image);
  return header;
}

std::optional<platform::Size> YQBookListViewController::sizeForItemAtIndexPath(
    CollectionView&, platform::CollectionViewFlowLayout&, const platform::IndexPath& path) {
  // Each item is as wide as the screen, which leaves room for one book per row. The height uses
  // the same address as the cell, so the row matches the cell's own constraints.
  return platform::Size{platform::Display::main().size().width,
                        YQBookListCell::rowHeight(books_[path.item]->goods_img)};
}

std::optional<platform::Size> YQBookListViewController::referenceSizeForHeaderInSection(
    CollectionView&, platform::CollectionViewFlowLayout&, int) {
  auto image = introduceImage();
  // Without a picture the header gets a zero size and takes no room above the first book.
  if (!image) return platform::Size{};
  const double screen = platform::Display::main().size().width;
  const auto size = YQClassroomBookListHeaderView::imageSizeForURL(image, screen);
  // The gap is added even when the address gives no usable size, so such a header is 15 high. With
  // a picture height of 150 it is 165.
  return platform::Size{screen, size.height + YQClassroomBookListHeaderView::kBottomGap};
}

void YQBookListViewController::didSelectItemAtIndexPath(CollectionView&,
                                                        const platform::IndexPath& path) {
  if (path.item < 0 || path.item >= static_cast<int>(books_.size())) return;
  const auto& book = books_[path.item];
  // A book without an id still opens the screen, with an empty id.
  auto articles = std::make_shared<YQArticlesOfBookViewController>(book->isbn_id.value_or(""));
  articles->bookname = book->bookname;
  if (auto nav = navigationController()) nav->pushViewController(articles, true);
}
