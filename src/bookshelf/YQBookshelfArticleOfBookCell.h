#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQArticleOfBookModel.h"

// One reader share of a book: the cover, up to three lines of title, the reader's name and the
// counts of views and likes. The articles of a book reuse the row with a larger cover.
class YQBookshelfArticleOfBookCell : public platform::TableViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBookshelfArticleOfBookCell"; }
  std::string className() const override { return reuseIdentifier(); }

  YQBookshelfArticleOfBookCell(platform::TableViewCellStyle style, std::string identifier);

  const std::shared_ptr<YQArticleOfBookModel>& article() const { return article_; }
  // The same content (equal record) redraws nothing, even with other counts; another record, or
  // none, is shown at once.
  void setArticle(std::shared_ptr<YQArticleOfBookModel> article);
  void prepareForReuse() override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ImageView>& viewIcon() const { return viewIcon_; }
  const std::shared_ptr<platform::Label>& viewLabel() const { return viewLabel_; }
  const std::shared_ptr<platform::ImageView>& likeIcon() const { return likeIcon_; }
  const std::shared_ptr<platform::Label>& likeLabel() const { return likeLabel_; }

 protected:
  // `coverSide`: the square cover's side; the title is the screen width less `titleInset` wide.
  YQBookshelfArticleOfBookCell(platform::TableViewCellStyle style, std::string identifier,
                               double coverSide, double titleInset);
  // Shows the record (or empty texts without one) and lays the row out at once.
  void fill(const std::shared_ptr<YQArticleOfBookModel>& article);

  std::shared_ptr<YQArticleOfBookModel> article_;

 private:
  double titleInset_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::ImageView> viewIcon_;
  std::shared_ptr<platform::Label> viewLabel_;
  std::shared_ptr<platform::ImageView> likeIcon_;
  std::shared_ptr<platform::Label> likeLabel_;
};
