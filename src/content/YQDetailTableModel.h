#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "records/YQContentDetailModel.h"

// The kinds of row of a content detail table.
enum class YQDetailRow {
  None,
  Title,
  Audio,
  Video,
  WebBody,
  TextBody,
  PictureBody,
  Handler,
  Likes,
  RelatedBook,
  RelatedArticle,
  MoreArticles,
  WriteComment,
  Comment,
};

// Sections and rows of a content detail table from what the screen holds: the loaded record,
// the related contents and the comments. Worked out afresh on every question.
class YQDetailTableModel {
 public:
  static constexpr const char* kTitle = "title";
  static constexpr const char* kContent = "content";
  static constexpr const char* kRelateBook = "relatebook";
  static constexpr const char* kRelateArticle = "relateArticle";
  static constexpr const char* kComment = "comment";
  // From this many related contents on, a "more" row closes their section.
  static constexpr std::size_t kMoreRowFrom = 5;

  std::shared_ptr<YQContentDetailModel> detail;
  std::size_t articleCount = 0;
  std::size_t commentCount = 0;

  // No section at all without a loaded record (or one without content_id).
  std::vector<std::string> sections() const;
  std::string sectionKey(int section) const;
  // The section of a key, or -1.
  int sectionOf(const std::string& key) const;
  int numberOfRows(int section) const;
  YQDetailRow rowAt(const platform::IndexPath& indexPath) const;
  // The record type has a media row (audio 3, video 4) above the body.
  bool hasMediaRow() const;
  bool isHtml() const { return detail && detail->is_html == "1"; }
  int recordType() const { return detail ? detail->contentType() : 2; }
};
