/*
 * Works out row heights by filling a hidden row of the same class as the shown one and asking its
 * content view how tall it must be at screen width. Each public method picks the row, fills it and
 * measures it, in that order, since the measure reads whatever the row holds at that moment.
 */
#include "content/YQDetailRowHeights.h"

#include <map>

#include "content/YQDetailCommentCell.h"
#include "content/YQDetailContentCell.h"
#include "content/YQDetailImageContentCell.h"
#include "content/YQDetailLikesCountCell.h"
#include "content/YQDetailRowKit.h"
#include "content/YQDetailTitleCell.h"

namespace {
constexpr double kSizingHeight = 2000;

template <class Cell>
Cell& sizingRow(const std::string& screenClass, const char* identifier) {
  // Each Cell type instantiates its own map, so the screen class alone is enough as a key and two
  // kinds of row never collide.
  static std::map<std::string, std::shared_ptr<Cell>> rows;
  // A new key yields a null pointer here, which is the sign to build the row. The identifier is
  // used only then.
  auto& row = rows[screenClass];
  if (!row) {
    row = std::make_shared<Cell>(platform::TableViewCellStyle::Default, identifier);
    // Tall enough that filling it never squeezes its content.
    row->setFrame({0, 0, YQDetailRowKit::screenWidth(), kSizingHeight});
  }
  return *row;
}

double measure(platform::TableViewCell& row) {
  // The frame is set again each time, because the row outlives a change of screen width and still
  // has the old one.
  row.setFrame({0, 0, YQDetailRowKit::screenWidth(), kSizingHeight});
  row.layoutIfNeeded();
  // A content height of 43.5 is reported as 44.5.
  return row.contentView()->systemLayoutSizeFitting(YQDetailRowKit::screenWidth()).height + 1;
}
}  // namespace

double YQDetailRowHeights::title(const std::string& screenClass,
                                 const std::shared_ptr<YQContentDetailModel>& model) {
  auto& row = sizingRow<YQDetailTitleCell>(screenClass, "titleCell");
  row.updateWithModel(model);
  return measure(row);
}

double YQDetailRowHeights::text(const std::string& screenClass,
                                const std::optional<std::string>& content) {
  auto& row = sizingRow<YQDetailContentCell>(screenClass, "ContentCell");
  // Only a missing text is replaced. An empty one is measured as it is.
  row.setContent(content ? content : std::optional<std::string>("  "));
  return measure(row);
}

double YQDetailRowHeights::pictures(const std::string& screenClass,
                                    const std::shared_ptr<YQContentDetailModel>& model) {
  auto& row = sizingRow<YQDetailImageContentCell>(screenClass, "ImageCell");
  row.updateWithModel(model);
  return measure(row);
}

double YQDetailRowHeights::likes(const std::string& screenClass,
                                 const std::shared_ptr<YQContentDetailModel>& model) {
  auto& row = sizingRow<YQDetailLikesCountCell>(screenClass, "LikesCell");
  row.updateWithModel(model);
  return measure(row);
}

double YQDetailRowHeights::comment(const std::string& screenClass,
                                   const std::shared_ptr<YQCommentModel>& comment) {
  auto& row = sizingRow<YQDetailCommentCell>(screenClass, "CommentCell");
  row.updateWithModel(comment);
  return measure(row);
}
