#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class YQUserArticleModel;
namespace platform {
class Constraint;
class ImageView;
class Label;
class View;
}  // namespace platform

// A row of the user's own article list: the date and the review state in a 66-point column on
// the left, then (in the media row) the cover with its badge, the title, the summary and the
// view and like counts. An empty title gives its place to the summary, which then may take one
// more line. The host gives every row 99 points.
class YQUserArticleCell : public platform::TableViewCell {
 public:
  struct Look {
    bool cover;                 // the media row: cover, veil and badge
    int summaryLinesWithTitle;  // the summary's lines under a title; one more without
  };

  YQUserArticleCell(const Look& look, std::string reuseIdentifier);
  ~YQUserArticleCell() override;

  void updateWithModel(const std::shared_ptr<YQUserArticleModel>& model);

  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Label>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<platform::ImageView>& viewsView() const { return viewsView_; }
  const std::shared_ptr<platform::Label>& viewsLabel() const { return viewsLabel_; }
  const std::shared_ptr<platform::ImageView>& likesView() const { return likesView_; }
  const std::shared_ptr<platform::Label>& likesLabel() const { return likesLabel_; }
  // The cover elements: none in the text row.
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::ImageView>& mediaTypeView() const { return mediaTypeView_; }

  using View::updateConstraints;
  void updateConstraints() override;
  void prepareForReuse() override;
  void layoutSubviews() override;

 private:
  Look look_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Label> stateLabel_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> detailLabel_;
  std::shared_ptr<platform::ImageView> viewsView_;
  std::shared_ptr<platform::Label> viewsLabel_;
  std::shared_ptr<platform::ImageView> likesView_;
  std::shared_ptr<platform::Label> likesLabel_;
};
