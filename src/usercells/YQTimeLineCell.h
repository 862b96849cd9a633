#pragma once

#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/TableViewCell.h"

class YQUserArticleModel;
namespace platform {
class ImageView;
class Label;
class View;
}  // namespace platform

// The frame of a time-line row of one record: the date and the review state left of a vertical
// line that runs through the whole row (so the lines of consecutive rows join), a round mark on
// the line at the date's height, an arrow, and a white card with the summary, the view and like
// counts and, in the media rows, the cover with its video or audio badge. The diary and
// homepage rows differ only in the small points of their Look; the host gives every row 99
// points.
class YQTimeLineCell : public platform::TableViewCell {
 public:
  static constexpr double kRowHeight = 99;

  struct Look {
    bool centred;                  // date and state centred in their column, else natural
    platform::Color markBorder;    // the round mark's border
    bool narrowArrow;              // the arrow 7 points wide, else the image's own width
    bool cover;                    // a media row: cover, veil and badge
    std::string coverPlaceholder;  // shown until the cover arrives
  };

  YQTimeLineCell(const Look& look, std::string reuseIdentifier);
  ~YQTimeLineCell() override;

  // Fills every element anew from the record, then lays the row out at once.
  void updateWithModel(const std::shared_ptr<YQUserArticleModel>& model);

  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<platform::View>& verticalLine() const { return verticalLine_; }
  const std::shared_ptr<platform::View>& cycleView() const { return cycleView_; }
  const std::shared_ptr<platform::ImageView>& arrowView() const { return arrowView_; }
  const std::shared_ptr<platform::View>& container() const { return container_; }
  const std::shared_ptr<platform::Label>& detailLabel() const { return detailLabel_; }
  const std::shared_ptr<platform::ImageView>& viewsView() const { return viewsView_; }
  const std::shared_ptr<platform::Label>& viewsLabel() const { return viewsLabel_; }
  const std::shared_ptr<platform::ImageView>& likesView() const { return likesView_; }
  const std::shared_ptr<platform::Label>& likesLabel() const { return likesLabel_; }
  // The cover elements: none in a text row.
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
  std::shared_ptr<platform::View> verticalLine_;
  std::shared_ptr<platform::View> cycleView_;
  std::shared_ptr<platform::ImageView> arrowView_;
  std::shared_ptr<platform::View> container_;
  std::shared_ptr<platform::Label> detailLabel_;
  std::shared_ptr<platform::ImageView> viewsView_;
  std::shared_ptr<platform::Label> viewsLabel_;
  std::shared_ptr<platform::ImageView> likesView_;
  std::shared_ptr<platform::Label> likesLabel_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::ImageView> mediaTypeView_;
};
