/*
 * Turns the loaded record and two counts into the table's layout. sections() builds the ordered
 * key list, and a section number is a position in that list, so the row count, row kind and key
 * lookup all go through it and cannot disagree about order. Since optional sections shift the
 * later ones, a section number is only good until the record or article count changes.
 */
#include "content/YQDetailTableModel.h"

#include "foundation/YQTool.h"

std::vector<std::string> YQDetailTableModel::sections() const {
  if (!detail || !detail->content_id) return {};
  std::vector<std::string> keys{kTitle, kContent};
  // The book section needs both id and name. With it and some articles, comments are section 4;
  // without the book, section 3.
  if (!YQTool::isEmptyString(detail->goods_id) && !YQTool::isEmptyString(detail->goods_name)) {
    keys.emplace_back(kRelateBook);
  }
  if (articleCount > 0) keys.emplace_back(kRelateArticle);
  keys.emplace_back(kComment);
  return keys;
}

std::string YQDetailTableModel::sectionKey(int section) const {
  const auto keys = sections();
  return section >= 0 && section < static_cast<int>(keys.size()) ? keys[section] : "";
}

int YQDetailTableModel::sectionOf(const std::string& key) const {
  const auto keys = sections();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

bool YQDetailTableModel::hasMediaRow() const {
  const int type = recordType();
  return type == 3 || type == 4;
}

int YQDetailTableModel::numberOfRows(int section) const {
  const auto key = sectionKey(section);
  if (key == kTitle || key == kRelateBook) return 1;
  if (key == kContent) return hasMediaRow() ? 4 : 3;
  if (key == kRelateArticle) {
    // Five articles give six rows, the sixth (row 5) being the "more" row; four give just four.
    // rowAt relies on this by testing row == articleCount.
    return static_cast<int>(articleCount + (articleCount >= kMoreRowFrom ? 1 : 0));
  }
  if (key == kComment) return static_cast<int>(commentCount + 1);
  return 0;
}

YQDetailRow YQDetailTableModel::rowAt(const platform::IndexPath& indexPath) const {
  const auto key = sectionKey(indexPath.section);
  const int row = indexPath.row();
  if (key == kTitle) return YQDetailRow::Title;
  if (key == kRelateBook) return YQDetailRow::RelatedBook;
  if (key == kRelateArticle) {
    return row == static_cast<int>(articleCount) ? YQDetailRow::MoreArticles
                                                 : YQDetailRow::RelatedArticle;
  }
  // The write row comes first, so comment i sits at row i + 1.
  if (key == kComment) return row == 0 ? YQDetailRow::WriteComment : YQDetailRow::Comment;
  if (key != kContent) return YQDetailRow::None;
  // Index of the body row. For audio it is 1, giving rows 0 Audio, 1 body, 2 Handler, 3 Likes;
  // without media everything moves up one.
  const int body = hasMediaRow() ? 1 : 0;
  if (row < body) return recordType() == 3 ? YQDetailRow::Audio : YQDetailRow::Video;
  if (row == body) {
    if (isHtml()) return YQDetailRow::WebBody;
    if (hasMediaRow() || recordType() == 0) return YQDetailRow::TextBody;
    return YQDetailRow::PictureBody;
  }
  if (row == body + 1) return YQDetailRow::Handler;
  if (row == body + 2) return YQDetailRow::Likes;
  return YQDetailRow::None;
}
