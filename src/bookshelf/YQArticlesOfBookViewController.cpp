/*
 * Shows the articles of one book in a table above a toolbar whose button starts a new record.
 * viewDidLoad() builds the views and then requests the list; the answer replaces articles_ and
 * reloads the table, whose data source and delegate methods read from that vector. Row heights
 * come from a separate cell filled with the same model. The view getters create their objects on
 * first use and several call shared_from_this(), so the controller must already be owned by a
 * shared_ptr.
 */
#include "bookshelf/YQArticlesOfBookViewController.h"

#include "bookshelf/YQArticlesOfBookCell.h"
#include "bookshelf/YQBookshelfArticlesViewController.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Weakly.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "publish/YQWriteRecordNavView.h"
#include "service/YQClassroomApi.h"

YQArticlesOfBookViewController::YQArticlesOfBookViewController(std::string isbnId)
    : isbnId_(std::move(isbnId)) {}

YQArticlesOfBookViewController::~YQArticlesOfBookViewController() = default;

// One cell for all screens of this class, used to measure and not put in a table. It keeps the
// content of the last measurement, so it has to be filled before its height is read.
YQArticlesOfBookCell& YQArticlesOfBookViewController::sizingCell() {
  static const auto cell =
      std::make_shared<YQArticlesOfBookCell>(platform::TableViewCellStyle::Default, "Identifier");
  return *cell;
}

const std::shared_ptr<platform::TableView>& YQArticlesOfBookViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Grouped);
    tableView_->registerCellClass<YQArticlesOfBookCell>(YQArticlesOfBookCell::reuseIdentifier());
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    tableView_->setBackgroundColor(yq_backgroundColor());
    // A rough value for rows not yet measured; heightForRowAtIndexPath() gives the real one.
    tableView_->setEstimatedRowHeight(130);
    auto self = std::static_pointer_cast<YQArticlesOfBookViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
  }
  return tableView_;
}

const std::shared_ptr<platform::Button>& YQArticlesOfBookViewController::writeButton() {
  if (!writeButton_) {
    auto image = platform::Image::named("classroom-write-article")
                     ->withRenderingMode(platform::ImageRenderingMode::AlwaysOriginal);
    const auto imageSize = image->size();
    writeButton_ = std::make_shared<platform::Button>(platform::ButtonType::Custom);
    writeButton_->setImage(image);
    writeButton_->setTitle("阅读记录");
    writeButton_->titleLabel()->setFont(platform::Font::system(15));
    writeButton_->setTitleColor(platform::Color::rgb(0x4D, 0x4D, 0x4D));
    // The frame and insets derive from the icon's width, so another icon needs no new numbers. An
    // icon 24 wide gives a button of 104, a right image inset of 24 and a left title inset of 16.
    writeButton_->setFrame({0, 0, imageSize.width + 80, imageSize.height});
    writeButton_->setImageEdgeInsets({0, 0, 0, imageSize.width});
    writeButton_->setTitleEdgeInsets({0, 40 - imageSize.width, 0, 0});
    auto self = std::static_pointer_cast<YQArticlesOfBookViewController>(shared_from_this());
    // The handler receives the screen as an argument instead of capturing self, because the screen
    // owns this button and a strong capture would form a cycle.
    writeButton_->addTarget(platform::weakly(self, [](YQArticlesOfBookViewController& screen,
                                                      platform::Control&) { screen.addArticle(); }),
                            platform::ControlEventTouchUpInside);
  }
  return writeButton_;
}

const std::shared_ptr<platform::Toolbar>& YQArticlesOfBookViewController::toolbar() {
  if (!toolbar_) {
    toolbar_ = std::make_shared<platform::Toolbar>();
    // The flexible spaces on both sides share the free width equally and so centre the button.
    toolbar_->setItems(
        {platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace),
         platform::BarButtonItem::withCustomView(writeButton()),
         platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace)});
  }
  return toolbar_;
}

const std::shared_ptr<YQWriteRecordNavView>& YQArticlesOfBookViewController::writeRecordView() {
  // No book and no delegate: a record written from here starts unrelated.
  if (!writeRecordView_)
    writeRecordView_ = std::make_shared<YQWriteRecordNavView>(shared_from_this());
  return writeRecordView_;
}

void YQArticlesOfBookViewController::viewDidLoad() {
  setTitle(bookname.value_or("文章列表"));
  // The views come first, because the answer to loadArticles() reloads the table.
  setupViews();
  loadArticles();
}

// The table has no height of its own. The bar is fixed to the bottom with a set height and its top
// is tied to the table's bottom, so the table takes whatever remains.
void YQArticlesOfBookViewController::setupViews() {
  auto root = view();
  auto table = tableView();
  auto bar = toolbar();
  root->addSubview(table);
  root->addSubview(bar);
  table->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(root);
    make.left().equalTo(root);
    make.right().equalTo(root);
  });
  bar->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(table->bottomAnchor());
    make.left().equalTo(root);
    make.right().equalTo(root);
    make.bottom().equalTo(root);
    make.height().equalTo(kToolbarHeight);
  });
}

// Begins the page record that viewWillDisappear() ends; both must use the same page name to form a
// pair.
void YQArticlesOfBookViewController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQArticlesOfBookViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQArticlesOfBookViewController::loadArticles() {
  // Without a book there is nothing to ask for.
  if (isbnId_.empty()) return;
  // Created once and kept, so later loads use the same client and its progress view setting.
  if (!api_) {
    api_ = std::make_shared<YQClassroomApi>();
    api_->setShowProgressView(true);
  }
  auto self = std::static_pointer_cast<YQArticlesOfBookViewController>(shared_from_this());
  api_->getArticlesOfBook(
      isbnId_, platform::weakly(self, [](YQArticlesOfBookViewController& screen, auto articles) {
        // An empty list is a valid answer and replaces the old one. A failed load leaves articles_
        // untouched, so rows already shown stay under the message.
        if (articles) {
          screen.articles_ = *articles;
        } else {
          YQTool::showMessage(kLoadFailedMessage);
        }
        // Runs after a failure too, so that a first load that fails still brings up the empty-list
        // picture.
        screen.reloadData();
      }));
}

// The empty-list source is set here and not in tableView(), so the picture does not appear while
// the first request is still running. It is removed again as soon as there are articles.
void YQArticlesOfBookViewController::reloadData() {
  auto table = tableView();
  table->setEmptyDataSetSource(
      articles_.empty()
          ? std::static_pointer_cast<YQArticlesOfBookViewController>(shared_from_this())
          : nullptr);
  table->reloadData();
}

void YQArticlesOfBookViewController::addArticle() { writeRecordView()->show(); }

int YQArticlesOfBookViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(articles_.size());
}

platform::TableViewCellPtr YQArticlesOfBookViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<YQArticlesOfBookCell>(
      table.dequeueReusableCell(YQArticlesOfBookCell::reuseIdentifier(), indexPath));
  // Guards the vector access against a row beyond the current list. A null entry may pass, since
  // updateWithModel() accepts one.
  if (indexPath.row() < static_cast<int>(articles_.size())) {
    cell->updateWithModel(articles_[indexPath.row()]);
  }
  return cell;
}

// Fills the measuring cell exactly as cellForRowAtIndexPath() fills the visible one, so a change
// to the cell's content changes both. One is added to the fitted height: 129 becomes 130.
std::optional<double> YQArticlesOfBookViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& indexPath) {
  auto& cell = sizingCell();
  if (indexPath.row() < static_cast<int>(articles_.size())) {
    cell.updateWithModel(articles_[indexPath.row()]);
  }
  return cell.contentView()->systemLayoutSizeFitting().height + 1;
}

// Opens the article, or explains why it can't be opened. The test is for an explicit 0, whereas
// the cell hides its lock for an explicit 1, so an article without a mark shows the lock and still
// opens.
void YQArticlesOfBookViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                             const platform::IndexPath& indexPath) {
  // Done before the early returns, so the row does not stay highlighted when nothing opens.
  table.deselectRowAtIndexPath(indexPath, true);
  // A null entry has a row in the table but no article to show, so the tap ends here, before the
  // dereference below.
  if (indexPath.row() >= static_cast<int>(articles_.size()) || !articles_[indexPath.row()]) return;
  const auto& article = *articles_[indexPath.row()];
  // Only readers who bought the book may open these.
  if (article.is_visible == 0.0) {
    auto alert = platform::AlertController::make("提示", kLockedMessage,
                                                 platform::AlertControllerStyle::Alert);
    alert->addAction(platform::AlertAction::make("确定", platform::AlertActionStyle::Default));
    present(alert, true);
    return;
  }
  if (auto nav = navigationController()) {
    nav->pushViewController(YQBookshelfArticlesViewController::detailScreen(article), true);
  }
}

// The picture and the title are borrowed from YQBookshelfArticlesViewController, so both lists
// look the same when empty and a change there shows here too.
platform::ImagePtr YQArticlesOfBookViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return YQBookshelfArticlesViewController::emptyListImage();
}

std::optional<platform::AttributedString> YQArticlesOfBookViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  return YQBookshelfArticlesViewController::emptyListTitle();
}
