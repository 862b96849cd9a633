/*
 * Lists a book's reader shares in one full-size table and pushes the detail screen of a tapped
 * row. The controller is the table's data source and delegate, so row counts and cells are read
 * from articles_ at the moment the table asks. The table is built on the first tableView() call,
 * whoever makes it. setArticles swaps the list, sets or removes the placeholder source and then
 * reloads.
 */
#include "bookshelf/YQBookshelfArticlesViewController.h"

#include "bookshelf/YQBookshelfArticleOfBookCell.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

YQBookshelfArticlesViewController::YQBookshelfArticlesViewController(Articles articles)
    : articles_(std::move(articles)) {}

std::shared_ptr<platform::ViewController> YQBookshelfArticlesViewController::detailScreen(
    const YQArticleOfBookModel& article) {
  // A missing id becomes an empty string, so a screen is still built and returned.
  const auto id = article.content_id.value_or("");
  if (article.content_type == "2") return std::make_shared<YQContentVideoDetailViewController>(id);
  return std::make_shared<YQContentDetailViewController>(
      YQGlobalConfig::contentType(article.content_type), id);
}

void YQBookshelfArticlesViewController::setArticles(Articles articles) {
  articles_ = std::move(articles);
  auto table = tableView();
  // The placeholder source is settled before the reload, so the reload already works with the
  // right one; a list with entries removes it.
  table->setEmptyDataSetSource(
      articles_.empty()
          ? std::static_pointer_cast<YQBookshelfArticlesViewController>(shared_from_this())
          : nullptr);
  table->reloadData();
}

const std::shared_ptr<platform::TableView>& YQBookshelfArticlesViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->registerCellClass<YQBookshelfArticleOfBookCell>(
        YQBookshelfArticleOfBookCell::reuseIdentifier());
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    // shared_from_this() needs a shared_ptr that already owns the controller, so tableView() must
    // not be reached from a constructor.
    auto self = std::static_pointer_cast<YQBookshelfArticlesViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
  }
  return tableView_;
}

void YQBookshelfArticlesViewController::viewDidLoad() {
  setTitle("读者分享");
  auto root = view();
  auto table = tableView();
  root->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
}

void YQBookshelfArticlesViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBookshelfArticlesViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

int YQBookshelfArticlesViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(articles_.size());
}

platform::TableViewCellPtr YQBookshelfArticlesViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<YQBookshelfArticleOfBookCell>(
      table.dequeueReusableCell(YQBookshelfArticleOfBookCell::reuseIdentifier(), indexPath));
  // A row past the end leaves the dequeued cell as it is instead of reading outside the vector.
  if (indexPath.row() < static_cast<int>(articles_.size())) {
    cell->setArticle(articles_[indexPath.row()]);
  }
  return cell;
}

void YQBookshelfArticlesViewController::didSelectRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  // Deselecting comes before the checks, so the highlight goes away even when nothing opens.
  table.deselectRowAtIndexPath(indexPath, true);
  // detailScreen() takes a reference, so a null entry has to be stopped here along with a row past
  // the end.
  if (indexPath.row() >= static_cast<int>(articles_.size()) || !articles_[indexPath.row()]) return;
  if (auto nav = navigationController()) {
    nav->pushViewController(detailScreen(*articles_[indexPath.row()]), true);
  }
}

platform::ImagePtr YQBookshelfArticlesViewController::emptyListImage() {
  return platform::Image::named("classroom-articles-no-data");
}

platform::AttributedString YQBookshelfArticlesViewController::emptyListTitle() {
  platform::TextAttributes attributes;
  attributes.font = platform::Font::system(17);
  attributes.foregroundColor = platform::Color::rgb(0x33, 0x33, 0x33);
  return platform::AttributedString("暂无内容，敬请期待", attributes);
}
