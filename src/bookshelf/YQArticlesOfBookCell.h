#pragma once

#include <memory>
#include <string>

#include "bookshelf/YQBookshelfArticleOfBookCell.h"

// One reader article of a book in its article list: the reader-share row with a larger cover,
// dimmed and marked for audio and video, and a lock mark unless anybody may open the article.
class YQArticlesOfBookCell : public YQBookshelfArticleOfBookCell {
 public:
  static std::string reuseIdentifier() { return "YQArticlesOfBookCell"; }
  std::string className() const override { return reuseIdentifier(); }

  YQArticlesOfBookCell(platform::TableViewCellStyle style, std::string identifier);

  // Shows the article (always redrawn) and lays the row out at once.
  void updateWithModel(const std::shared_ptr<YQArticleOfBookModel>& article);
  void prepareForReuse() override;

  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }
  const std::shared_ptr<platform::ImageView>& lockedView() const { return lockedView_; }

 private:
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  std::shared_ptr<platform::ImageView> lockedView_;
};
