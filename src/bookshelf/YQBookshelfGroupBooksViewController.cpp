/*
 * Presents a group of books as a modal grid over a blurred backdrop and pushes the detail screen
 * of a tapped book. The group gets a navigation controller of its own, whose bar follows the
 * scrolling. Sizing the header records its height in headerHeight_, and the bar update compares
 * the scroll offset with it: up to that height the bar is clear and untitled, beyond it the bar is
 * ordinary and carries the group's name. Leaving the screen puts the ordinary bar images back.
 */
#include "bookshelf/YQBookshelfGroupBooksViewController.h"

#include "bookshelf/YQBookCoverSize.h"
#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQBookshelfGroupBookCell.h"
#include "bookshelf/YQBookshelfGroupBookHeaderView.h"
#include "platform/base/Weakly.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::CollectionView;

namespace {
const platform::Color kBarTint = platform::Color::rgba(0.2, 0.2, 0.2, 1);

// Compares position by position, so the same books in another order count as a different list.
bool sameBooks(const YQBookshelfGroupBooksViewController::Books& a,
               const YQBookshelfGroupBooksViewController::Books& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // One shared record matches without being compared, two separate records match when their
    // contents are equal, and a null matches only another null.
    if (a[i] != b[i] && !(a[i] && b[i] && *a[i] == *b[i])) return false;
  }
  return true;
}
}  // namespace

void YQBookshelfGroupBooksViewController::presentGroup(
    const std::shared_ptr<platform::ViewController>& opener,
    const std::optional<std::string>& bookname, const Books& books) {
  if (!opener) return;
  auto group = std::make_shared<YQBookshelfGroupBooksViewController>();
  // Name and books go in before the view is asked for, so the grid is first filled with the final
  // data and needs no reload.
  group->setBookname(bookname);
  group->setBooks(books);
  auto blur = std::make_shared<platform::BlurView>(platform::BlurStyle::ExtraLight);
  auto root = group->view();
  // Asking for the view has already loaded it with the grid inside, so index 0 puts the blur
  // behind the grid. The root and the grid have clear backgrounds to let it show.
  root->insertSubview(blur, 0);
  blur->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  auto nav = platform::NavigationController::make(group);
  // This style keeps the opener's view in place underneath, which gives the blur something to
  // show.
  nav->setModalPresentationStyle(platform::ModalPresentationStyle::OverFullScreen);
  opener->present(nav, true);
}

void YQBookshelfGroupBooksViewController::setBookname(std::optional<std::string> bookname) {
  // Only stores the name. The header, its height and the bar title read it the next time they are
  // worked out.
  bookname_ = std::move(bookname);
}

void YQBookshelfGroupBooksViewController::setBooks(const Books& books) {
  // An equal list keeps the records already held and spares the grid a reload.
  if (sameBooks(books, books_)) return;
  books_ = books;
  // Before the grid exists there is nothing to reload; it reads books_ once it is made.
  if (collectionView_) collectionView_->reloadData();
}

const std::shared_ptr<CollectionView>& YQBookshelfGroupBooksViewController::collectionView() {
  if (!collectionView_) {
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setScrollDirection(platform::CollectionScrollDirection::Vertical);
    layout->setSectionInset({0, 20, 20, 20});
    layout->setItemSize(YQBookCoverSize::isNarrowScreen() ? platform::Size{77, 98}
                                                          : platform::Size{90, 125});
    collectionView_ = std::make_shared<CollectionView>(platform::Rect{}, layout);
    collectionView_->setBackgroundColor(platform::Color::clear());
    collectionView_->registerCellClass<YQBookshelfGroupBookCell>(
        YQBookshelfGroupBookCell::reuseIdentifier());
    collectionView_->registerSupplementaryViewClass<YQBookshelfGroupBookHeaderView>(
        CollectionView::kElementKindSectionHeader,
        YQBookshelfGroupBookHeaderView::reuseIdentifier());
    // Requires the screen to be owned by a shared pointer already, so the grid cannot be made from
    // the constructor.
    auto self = std::static_pointer_cast<YQBookshelfGroupBooksViewController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
  }
  return collectionView_;
}

void YQBookshelfGroupBooksViewController::viewDidLoad() {
  // A starting value for the bar update, which may run before the grid has asked for the header's
  // size.
  headerHeight_ = kInitialHeaderHeight;
  auto root = view();
  root->setBackgroundColor(platform::Color::clear());
  auto grid = collectionView();
  root->addSubview(grid);
  auto top = topLayoutGuide();
  auto bottom = bottomLayoutGuide();
  // Pinned between the layout guides, the grid stays clear of the bars at both ends.
  grid->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.bottom().equalTo(bottom->topAnchor());
    make.left().equalTo(root);
    make.right().equalTo(root);
  });
  auto self = std::static_pointer_cast<YQBookshelfGroupBooksViewController>(shared_from_this());
  // The screen holds this button, so a strong reference back from its action would keep both alive
  // for good.
  backItem_ = platform::BarButtonItem::withImage(
      platform::Image::named("navigation-bar-close-2"), platform::BarButtonItemStyle::Plain,
      platform::weakly(self,
                       [](YQBookshelfGroupBooksViewController& screen, platform::BarButtonItem&) {
                         // Dismissing through the navigation controller closes the whole modal
                         // stack that presentGroup put up.
                         if (auto nav = screen.navigationController()) nav->dismiss(true);
                       }));
  navigationItem()->setLeftBarButtonItem(backItem_);
}

void YQBookshelfGroupBooksViewController::viewWillAppear(bool) { updateNavigationBar(); }

void YQBookshelfGroupBooksViewController::viewWillDisappear(bool) { restoreNavigationBar(); }

void YQBookshelfGroupBooksViewController::updateNavigationBar() {
  auto nav = navigationController();
  if (!nav) return;
  auto bar = nav->navigationBar();
  bar->setBarTint(kBarTint);
  bar->setTranslucent(true);
  // Without a grid the offset counts as zero, which selects the clear bar.
  const double offset = collectionView_ ? collectionView_->contentOffset().y : 0;
  // With a header 134 high, an offset of 134 still gives the clear bar and 135 the ordinary one.
  // The title stays off while the header can still show the name itself.
  if (offset <= headerHeight_) {
    // An empty image is needed for a clear bar, since null stands for the default background and
    // hairline.
    bar->setBackgroundImage(std::make_shared<platform::Image>(platform::Size{0, 0}));
    bar->setShadowImage(std::make_shared<platform::Image>(platform::Size{0, 0}));
    navigationItem()->setTitle(std::nullopt);
  } else {
    bar->setBackgroundImage(nullptr);
    bar->setShadowImage(nullptr);
    navigationItem()->setTitle(bookname_);
  }
}

void YQBookshelfGroupBooksViewController::restoreNavigationBar() {
  auto nav = navigationController();
  if (!nav) return;
  // The bar is shared with the screens pushed after this one, so the clear images must not outlast
  // this screen's turn.
  nav->navigationBar()->setBackgroundImage(nullptr);
  nav->navigationBar()->setShadowImage(nullptr);
}

// ---- Grid

int YQBookshelfGroupBooksViewController::numberOfItemsInSection(CollectionView&, int) {
  return static_cast<int>(books_.size());
}

platform::CollectionViewCellPtr YQBookshelfGroupBooksViewController::cellForItemAtIndexPath(
    CollectionView& grid, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<YQBookshelfGroupBookCell>(
      grid.dequeueReusableCell(YQBookshelfGroupBookCell::reuseIdentifier(), indexPath));
  if (indexPath.item < static_cast<int>(books_.size())) cell->setBook(books_[indexPath.item]);
  return cell;
}

std::shared_ptr<platform::CollectionReusableView>
YQBookshelfGroupBooksViewController::viewForSupplementaryElementOfKind(
    CollectionView& grid, const std::string& kind, const platform::IndexPath& indexPath) {
  auto header = std::dynamic_pointer_cast<YQBookshelfGroupBookHeaderView>(
      grid.dequeueReusableSupplementaryView(kind, YQBookshelfGroupBookHeaderView::reuseIdentifier(),
                                            indexPath));
  if (header && bookname_) header->setBookname(bookname_);
  return header;
}

std::optional<platform::Size> YQBookshelfGroupBooksViewController::referenceSizeForHeaderInSection(
    CollectionView&, platform::CollectionViewFlowLayout&, int) {
  // The height is kept as well as returned, so the bar changes just where the header ends, however
  // many lines the name takes.
  headerHeight_ = YQBookshelfGroupBookHeaderView::heightForBookname(bookname_);
  return platform::Size{platform::Display::main().size().width, headerHeight_};
}

void YQBookshelfGroupBooksViewController::didSelectItemAtIndexPath(
    CollectionView&, const platform::IndexPath& indexPath) {
  // An index past the end of the list is ignored.
  if (indexPath.item >= static_cast<int>(books_.size())) return;
  auto detail = std::make_shared<YQBookshelfDetailViewController>(books_[indexPath.item]);
  // Set before the push, because the navigation controller reads it while pushing.
  detail->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void YQBookshelfGroupBooksViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  // The grid does not pull down past its top.
  const auto offset = scrollView.contentOffset();
  if (offset.y < 0) {
    // A pull to -30 is put back to 0 at once, with the horizontal offset kept. The bar is left
    // alone here, as any offset above the top calls for the same clear look as the top itself.
    scrollView.setContentOffset({offset.x, 0});
    return;
  }
  updateNavigationBar();
}
