#include "community/YQMessageListViewController.h"

#include "community/YQMessageLikeCell.h"
#include "community/YQMessageMediaCell.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {
constexpr double kMessageSizingHeight = 2000;

bool isLike(const YQMessageModel& message) { return message.messageType == "2"; }

// One off-screen row of each kind measures every row of its kind, for the process's life.
template <class Cell>
Cell& sizingRow() {
  static const auto row =
      std::make_shared<Cell>(platform::TableViewCellStyle::Default, Cell::reuseIdentifier());
  return *row;
}

template <class Cell>
double measure(const std::shared_ptr<YQMessageModel>& message, double width) {
  auto& row = sizingRow<Cell>();
  row.setFrame({0, 0, width, kMessageSizingHeight});
  row.updateWithModel(message);
  row.layoutIfNeeded();
  return row.contentView()->systemLayoutSizeFitting(width).height + 1;
}
}  // namespace

std::shared_ptr<YQMessageListViewController> YQMessageListViewController::self() {
  return std::static_pointer_cast<YQMessageListViewController>(shared_from_this());
}

const std::shared_ptr<YQMessageViewModel>& YQMessageListViewController::viewModel() {
  if (!viewModel_) viewModel_ = std::make_shared<YQMessageViewModel>();
  return viewModel_;
}

const std::shared_ptr<platform::BarButtonItem>& YQMessageListViewController::clearItem() {
  if (!clearItem_) {
    std::weak_ptr<YQMessageListViewController> weak = self();
    clearItem_ = platform::BarButtonItem::withTitle("清空", platform::BarButtonItemStyle::Plain,
                                                    [weak](platform::BarButtonItem&) {
                                                      if (auto screen = weak.lock())
                                                        screen->clearAllAction();
                                                    });
  }
  return clearItem_;
}

void YQMessageListViewController::viewDidLoad() {
  setTitle("消息");
  tableView_ =
      std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());
  tableView_->registerCellClass<YQMessageMediaCell>(YQMessageMediaCell::reuseIdentifier());
  tableView_->registerCellClass<YQMessageLikeCell>(YQMessageLikeCell::reuseIdentifier());
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  tableView_->setEstimatedRowHeight(kEstimatedRowHeight);
  view()->addSubview(tableView_);

  std::weak_ptr<YQMessageListViewController> weak = self();
  footer_ = platform::LoadMoreFooter::make([weak] {
    if (auto screen = weak.lock()) screen->viewModel()->loadMore();
  });
  tableView_->addSubview(footer_);
  refresh_ = std::make_shared<platform::RefreshControl>();
  refresh_->addTarget(
      [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->refreshMessages();
      },
      platform::ControlEventValueChanged);
  tableView_->addSubview(refresh_);

  viewModel()->messages.observe(self(), [weak](const auto&, const auto&) {
    if (auto screen = weak.lock()) screen->reloadData();
  });
  refreshMessages();
}

void YQMessageListViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQMessageListViewController::viewWillDisappear(bool) {
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQMessageListViewController::refreshMessages() { viewModel()->refresh(); }

void YQMessageListViewController::reloadData() {
  if (viewModel()->messages.get().empty()) {
    tableView_->setEmptyDataSetSource(self());
    navigationItem()->setRightBarButtonItem(nullptr);
  } else {
    tableView_->setEmptyDataSetSource(nullptr);
    navigationItem()->setRightBarButtonItem(clearItem());
  }
  refresh_->endRefreshing();
  footer_->endRefreshing();
  tableView_->reloadData();
}

void YQMessageListViewController::clearAllAction() { viewModel()->removeAll(); }

// ---- Table

int YQMessageListViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(viewModel()->messages.get().size());
}

platform::TableViewCellPtr YQMessageListViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  const auto& message = viewModel()->messages.get().at(static_cast<std::size_t>(indexPath.row()));
  const auto identifier = isLike(*message) ? YQMessageLikeCell::reuseIdentifier()
                                           : YQMessageMediaCell::reuseIdentifier();
  auto cell = table.dequeueReusableCell(identifier, indexPath);
  if (auto row = std::dynamic_pointer_cast<YQMessageBaseCell>(cell)) row->updateWithModel(message);
  return cell;
}

void YQMessageListViewController::commitEditingStyle(platform::TableView&,
                                                     platform::TableViewCellEditingStyle style,
                                                     const platform::IndexPath& indexPath) {
  if (style != platform::TableViewCellEditingStyle::Delete) return;
  const auto& list = viewModel()->messages.get();
  if (indexPath.row() < 0 || indexPath.row() >= static_cast<int>(list.size())) return;
  viewModel()->removeWithId(list[static_cast<std::size_t>(indexPath.row())]->messageId);
}

std::optional<double> YQMessageListViewController::heightForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  const auto& message = viewModel()->messages.get().at(static_cast<std::size_t>(indexPath.row()));
  const double width = table.bounds().width();
  return isLike(*message) ? measure<YQMessageLikeCell>(message, width)
                          : measure<YQMessageMediaCell>(message, width);
}

void YQMessageListViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                          const platform::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  const auto& message = viewModel()->messages.get().at(static_cast<std::size_t>(indexPath.row()));
  const std::string id = message->content_id.value_or("");
  std::shared_ptr<platform::ViewController> detail;
  if (message->content_type == "2") {
    detail = std::make_shared<YQContentVideoDetailViewController>(id);
  } else {
    detail = std::make_shared<YQContentDetailViewController>(
        YQGlobalConfig::contentType(message->content_type), id);
  }
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// ---- Empty state

platform::ImagePtr YQMessageListViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("message-no-data");
}

std::optional<platform::AttributedString> YQMessageListViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  return YQTool::attrString(kEmptyTitle, yq_titleColor(), platform::Font::system(17));
}
