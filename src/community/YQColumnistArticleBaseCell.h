#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQContentModel.h"

// The card both columnist article rows share: a date chip centred above a white card with the
// title (two lines at most), the author's name (a tap on it reports `didTapNameLabel`), a media
// view that each kind of row supplies, the summary (three lines at most), a thin line and
// "阅读全文" with an arrow.
class YQColumnistArticleBaseCell : public platform::TableViewCell {
 public:
  // The texts wrap at the screen's width less the card's and the texts' insets.
  static constexpr double kTextInsets = 44;

  explicit YQColumnistArticleBaseCell(std::string reuseIdentifier);

  std::function<void()> didTapNameLabel;

  const std::shared_ptr<platform::Label>& dateLabel();
  const std::shared_ptr<platform::View>& articleView();
  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::Label>& nameLabel();
  const std::shared_ptr<platform::Label>& detailLabel();
  const std::shared_ptr<platform::View>& sepratorLine();
  const std::shared_ptr<platform::Label>& readAllLabel();
  const std::shared_ptr<platform::ImageView>& arrowView();

  virtual void updateWithModel(const std::shared_ptr<YQContentModel>& model) = 0;
  void nameTapAction();
  void updateConstraints() override;
  void layoutSubviews() override;
  void prepareForReuse() override;

 protected:
  // Builds the card around `media`, the view between the name and the summary.
  void buildCard(const std::shared_ptr<platform::View>& media);
  // The texts every row shows.
  void fillTexts(const YQContentModel& model);
  // Lays the row out at once, so that a sizing row is measured with its record.
  void relayout();
  // The media view's own constraints: top = name bottom + its gap, sides inside the card.
  virtual void layoutMedia(const std::shared_ptr<platform::View>& name) = 0;

 private:
  std::shared_ptr<platform::View> media_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::View> articleView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> detailLabel_;
  std::shared_ptr<platform::View> sepratorLine_;
  std::shared_ptr<platform::Label> readAllLabel_;
  std::shared_ptr<platform::ImageView> arrowView_;
};
