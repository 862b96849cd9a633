/*
 * Lays out the found books in a grid and reports a tapped one to the delegate. The owner hands
 * over the list with setBooks and then calls reloadData, which also decides whether the "nothing
 * found" picture and title can show. The grid reads books_ directly, so a new list has to be
 * followed by a reload.
 */
#include "bookshelf/YQBookshelfSearchResultViewController.h"

#include "bookshelf/YQBookCoverSize.h"
#include "bookshelf/YQBookOfshelfCell.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

using platform::CollectionView;

// Made on first use, because shared_from_this needs a shared_ptr that already owns the screen,
// which is not so in the constructor.
const std::shared_ptr<CollectionView>& YQBookshelfSearchResultViewController::collectionView() {
  if (!collectionView_) {
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    // With 90-pt covers a grid 375 wide has 375 - 36 = 339 between the insets: three covers and
    // two gaps take 290, four would take 390.
    layout->setSectionInset({4, 18, 14, 18});
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(20);
    layout->setItemSize(YQBookCoverSize::isNarrowScreen() ? platform::Size{77, 98}
                                                          : platform::Size{90, 115});
    collectionView_ = std::make_shared<CollectionView>(platform::Rect{}, layout);
    collectionView_->setBackgroundColor(platform::Color::clear());
    collectionView_->registerCellClass<YQBookOfshelfCell>(YQBookOfshelfCell::reuseIdentifier());
    auto self = std::static_pointer_cast<YQBookshelfSearchResultViewController>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
  }
  return collectionView_;
}

void YQBookshelfSearchResultViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(platform::Color::white());
  auto grid = collectionView();
  root->addSubview(grid);
  // The grid ends kBottomGap above the bottom guide, while its top meets the very top of the view.
  auto bottom = bottomLayoutGuide();
  grid->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(root);
    make.left().equalTo(root);
    make.right().equalTo(root);
    make.bottom().equalTo(bottom->topAnchor()).offset(-kBottomGap);
  });
}

// Until the first call the grid has no empty-state source, so the "nothing found" text does not
// appear before a search has been answered.
void YQBookshelfSearchResultViewController::reloadData() {
  auto grid = collectionView();
  if (books_.empty()) {
    grid->setEmptyDataSetSource(
        std::static_pointer_cast<YQBookshelfSearchResultViewController>(shared_from_this()));
  } else {
    grid->setEmptyDataSetSource(nullptr);
  }
  grid->reloadData();
}

int YQBookshelfSearchResultViewController::numberOfItemsInSection(CollectionView&, int) {
  return static_cast<int>(books_.size());
}

platform::CollectionViewCellPtr YQBookshelfSearchResultViewController::cellForItemAtIndexPath(
    CollectionView& grid, const platform::IndexPath& indexPath) {
  // Cells are reused, so the edit state is set each time, and an index past the end of books_
  // leaves the cell without a new model.
  auto cell = std::dynamic_pointer_cast<YQBookOfshelfCell>(
      grid.dequeueReusableCell(YQBookOfshelfCell::reuseIdentifier(), indexPath));
  cell->setEditable(false);
  if (indexPath.item < static_cast<int>(books_.size()))
    cell->updateWithModel(books_[indexPath.item]);
  return cell;
}

void YQBookshelfSearchResultViewController::didSelectItemAtIndexPath(
    CollectionView&, const platform::IndexPath& indexPath) {
  if (indexPath.item >= static_cast<int>(books_.size())) return;
  // Kept, in case the delegate's answer replaces the list.
  auto book = books_[indexPath.item];
  // Locking yields null once the listener is gone, and the tap then does nothing.
  if (auto listener = delegate.lock()) listener->bookshelfSearchResultViewController(*this, book);
}

platform::ImagePtr YQBookshelfSearchResultViewController::imageForEmptyDataSet(
    platform::ScrollView&) {
  return platform::Image::named("user-bookshelf-no-data");
}

std::optional<platform::AttributedString>
YQBookshelfSearchResultViewController::titleForEmptyDataSet(platform::ScrollView&) {
  platform::ParagraphStyle paragraph;
  paragraph.alignment = platform::TextAlignment::Center;
  paragraph.lineBreakMode = platform::LineBreakMode::CharWrap;
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(17);
  attributes.foregroundColor = platform::Color::rgb(51, 51, 51);
  attributes.paragraphStyle = paragraph;
  return platform::AttributedString("没有找到你想要的书", attributes);
}
