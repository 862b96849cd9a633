/*
 * Supplies the rows, heights, page requests and navigation for a paged list of articles. The
 * content type picks the audio row or the cover row, and the same choice is made when a row is
 * built and when it is measured, so the two must stay in step. Heights come from filling an
 * off-screen row with the article and fitting its constraints. A tap on a row opens a detail
 * screen, and a tap on the author's name comes back through a handler set on the row.
 */
#include "community/YQColumnistArticleListViewController.h"

#include "community/YQColumnistArticleAudioCell.h"
#include "community/YQColumnistArticleCell.h"
#include "content/YQContentDetailViewController.h"
#include "content/YQContentVideoDetailViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "platform/ui/NavigationController.h"
#include "service/YQContentApi.h"

namespace {
constexpr int kAudio = 3;
constexpr int kVideo = 4;
constexpr double kSizingHeight = 2000;

// One off-screen row of each kind measures every row of its kind, for the process's life.
template <class Cell>
double measure(const char* identifier, const std::shared_ptr<YQContentModel>& article,
               double width) {
  // The static belongs to the template instance, so each row class gets its own, created on the
  // first call; the identifier passed later has no effect.
  static const auto row = std::make_shared<Cell>(platform::TableViewCellStyle::Default, identifier);
  row->setFrame({0, 0, width, kSizingHeight});
  // This is the same filling the visible rows get, so whatever is added to updateWithModel() runs
  // for measuring as well.
  row->updateWithModel(article);
  // The frame's 2000 is just working room; the result is the fitted height at the given width plus
  // half a point. A cover row with 332.5 points of fixed parts thus returns 333 plus the heights
  // of its texts.
  return row->contentView()->systemLayoutSizeFitting(width).height + 0.5;
}
}  // namespace

YQColumnistArticleListViewController::YQColumnistArticleListViewController() = default;
YQColumnistArticleListViewController::~YQColumnistArticleListViewController() = default;

void YQColumnistArticleListViewController::configureTable(platform::TableView& table) {
  table.setSeparatorColor(platform::Color::clear());
  table.setEstimatedRowHeight(kEstimatedRowHeight);
  // Both identifiers must be registered here, as cellForRowAtIndexPath dequeues by one or the
  // other.
  table.registerCellClass<YQColumnistArticleCell>(YQColumnistArticleCell::reuseIdentifier());
  table.registerCellClass<YQColumnistArticleAudioCell>(
      YQColumnistArticleAudioCell::reuseIdentifier());
}

void YQColumnistArticleListViewController::makeApi() {
  if (!api_) api_ = std::make_shared<YQContentApi>();
}

bool YQColumnistArticleListViewController::requestPage(const std::optional<std::string>& index,
                                                       Done done) {
  // Without the api no request starts and `done` is dropped uncalled; the false result is how the
  // caller learns of it.
  if (!api_) return false;
  api_->getColumnistContentsWithIndex(index, std::move(done));
  return true;
}

platform::TableViewCellPtr YQColumnistArticleListViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  const auto article = records_.at(static_cast<std::size_t>(indexPath.row()));
  const auto identifier = article->contentType() == kAudio
                              ? YQColumnistArticleAudioCell::reuseIdentifier()
                              : YQColumnistArticleCell::reuseIdentifier();
  auto cell = table.dequeueReusableCell(identifier);
  auto row = std::dynamic_pointer_cast<YQColumnistArticleBaseCell>(cell);
  if (!row) return cell;
  row->updateWithModel(article);
  // The row keeps its handler, so a strong pointer to the list could form a cycle through the
  // table. The article is captured by value, which keeps it alive for the tap even if the records
  // are replaced meanwhile.
  std::weak_ptr<YQColumnistArticleListViewController> weak =
      std::static_pointer_cast<YQColumnistArticleListViewController>(shared_from_this());
  // Set on each fill, so a recycled row opens the author of the article it shows now.
  row->didTapNameLabel = [weak, article] {
    if (auto list = weak.lock()) list->pushUserHomePage(article->user_id);
  };
  return cell;
}

std::optional<double> YQColumnistArticleListViewController::heightForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  const auto& article = records_.at(static_cast<std::size_t>(indexPath.row()));
  const double width = table.bounds().width();
  if (article->contentType() == kAudio) {
    return measure<YQColumnistArticleAudioCell>("AudioCell", article, width);
  }
  return measure<YQColumnistArticleCell>("Cell", article, width);
}

void YQColumnistArticleListViewController::didSelectRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  const auto& article = records_.at(static_cast<std::size_t>(indexPath.row()));
  // A missing id is passed on as an empty text and the detail screen still opens.
  const std::string id = article->content_id.value_or("");
  std::shared_ptr<platform::ViewController> detail;
  // Audio articles take the other branch, together with the rest, and the type is handed to the
  // general detail screen.
  if (article->contentType() == kVideo) {
    detail = std::make_shared<YQContentVideoDetailViewController>(id);
  } else {
    detail = std::make_shared<YQContentDetailViewController>(
        YQGlobalConfig::contentType(article->content_type), id);
  }
  detail->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void YQColumnistArticleListViewController::pushUserHomePage(
    const std::optional<std::string>& userId) {
  auto homepage = YQScreenMakers::makeUserHomepage(userId.value_or(""));
  auto nav = navigationController();
  // Nothing happens when no homepage could be made or the list is not inside a navigation
  // controller.
  if (homepage && nav) nav->pushViewController(homepage, true);
}
