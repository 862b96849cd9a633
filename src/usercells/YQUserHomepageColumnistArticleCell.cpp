/*
 * Shows an article as a bordered card under a centred date, with title, cover, summary and a
 * read-all line stacked inside. The constraints form one unbroken chain from the top of the
 * content view to its bottom, so the row's height follows from its texts. Row heights are measured
 * on a shared prototype that is filled by the same method as the visible rows, which keeps
 * measured and shown layouts in step. Each layout pass hands the labels their actual widths to
 * wrap at.
 */
#include "usercells/YQUserHomepageColumnistArticleCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "records/YQUserArticleModel.h"
#include "usercells/YQUserArticleRowParts.h"

namespace {
std::shared_ptr<platform::Label> columnistLabel(double size, const platform::Color& color) {
  auto l = std::make_shared<platform::Label>();
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  return l;
}
}  // namespace

YQUserHomepageColumnistArticleCell::YQUserHomepageColumnistArticleCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      dateLabel_(columnistLabel(13, platform::Color::white())),
      articleView_(std::make_shared<platform::View>()),
      titleLabel_(columnistLabel(18, yq_titleColor())),
      coverView_(std::make_shared<platform::ImageView>()),
      coverMaskView_(std::make_shared<platform::View>()),
      mediaTypeView_(std::make_shared<platform::ImageView>()),
      detailLabel_(columnistLabel(13, yq_titleColor())),
      sepratorLine_(std::make_shared<platform::View>()),
      readAllLabel_(columnistLabel(13, yq_titleColor())),
      arrowView_(
          std::make_shared<platform::ImageView>(platform::Image::named("columnist-arrow-right"))) {
  dateLabel_->setBackgroundColor(platform::Color::rgb(217, 217, 217));
  dateLabel_->layer().setCornerRadius(3);
  dateLabel_->setClipsToBounds(true);
  articleView_->setBackgroundColor(platform::Color::white());
  articleView_->layer().setCornerRadius(5);
  articleView_->layer().setBorderWidth(0.5);
  articleView_->layer().setBorderColor(platform::Color::rgb(191, 191, 191));
  articleView_->setClipsToBounds(true);
  titleLabel_->setNumberOfLines(2);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  // The limits of two title lines and three summary lines also bound how tall a row can grow.
  detailLabel_->setNumberOfLines(3);
  detailLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  sepratorLine_->setBackgroundColor(yq_lineColor());
  readAllLabel_->setText("阅读全文");

  auto content = contentView();
  content->addSubview(dateLabel_);
  content->addSubview(articleView_);
  // The order sets the stacking: the veil lies over the cover and the badge over the veil. The
  // casts give the braced list a single element type, which a range-for cannot deduce from mixed
  // pointer types.
  for (const std::shared_ptr<platform::View>& view :
       {std::shared_ptr<platform::View>(titleLabel_), std::shared_ptr<platform::View>(coverView_),
        coverMaskView_, std::shared_ptr<platform::View>(mediaTypeView_),
        std::shared_ptr<platform::View>(detailLabel_), sepratorLine_,
        std::shared_ptr<platform::View>(readAllLabel_),
        std::shared_ptr<platform::View>(arrowView_)}) {
    articleView_->addSubview(view);
  }
  setBackgroundColor(yq_backgroundColor());
  setNeedsUpdateConstraints();
}

YQUserHomepageColumnistArticleCell::~YQUserHomepageColumnistArticleCell() = default;

double YQUserHomepageColumnistArticleCell::heightForModel(
    const std::shared_ptr<YQUserArticleModel>& model, double width) {
  // Made at the first call and kept for later ones. Each measurement overwrites its contents, so
  // calls must not overlap.
  static const auto prototype = std::make_shared<YQUserHomepageColumnistArticleCell>(
      platform::TableViewCellStyle::Default, "Cell");
  // The width has to be set before the model: updateWithModel lays out at once, and the labels
  // take their wrapping widths from that layout.
  prototype->setFrame({0, 0, width, prototype->frame().size.height});
  prototype->updateWithModel(model);
  // The fixed parts of the chain add up to 322.5 points: 60 above the card, 260.5 inside it and 2
  // below. The heights of the title, summary and read-all texts come on top, then one more point.
  return prototype->contentView()->systemLayoutSizeFitting(width).height + 1;
}

void YQUserHomepageColumnistArticleCell::updateConstraints() {
  auto content = contentView();
  auto card = articleView_;
  auto date = dateLabel_;
  auto title = titleLabel_;
  auto cover = coverView_;
  auto mask = coverMaskView_;
  auto detail = detailLabel_;
  auto line = sepratorLine_;
  auto readAll = readAllLabel_;
  // Pinning both sides gives a label a definite width to wrap in: in a row 320 points wide, 320 -
  // 2 * 10 - 2 * 12 = 276.
  auto insideCard = [&](platform::ConstraintMaker& make) {
    make.left().equalTo(card->leftAnchor()).offset(12);
    make.right().equalTo(card->rightAnchor()).offset(-12);
  };
  dateLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor()).offset(24);
    make.centerX().equalTo(content->centerXAnchor());
    make.height().equalTo(18);
  });
  titleLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(card->topAnchor()).offset(18);
    insideCard(make);
  });
  coverView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(title->bottomAnchor()).offset(10);
    insideCard(make);
    // Fixed, so a cover that arrives late or not at all leaves the measured row height unchanged.
    make.height().equalTo(186);
  });
  coverMaskView_->updateConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  mediaTypeView_->updateConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(mask); });
  detailLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(cover->bottomAnchor()).offset(13);
    insideCard(make);
  });
  sepratorLine_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(detail->bottomAnchor()).offset(13);
    insideCard(make);
    make.height().equalTo(0.5);
  });
  readAllLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(line->bottomAnchor()).offset(10);
    make.left().equalTo(card->leftAnchor()).offset(12);
    // Closes the chain inside the card, as the card's own bottom does against the content view.
    // Without either link the fitted height would no longer follow from the texts.
    make.bottom().equalTo(card->bottomAnchor()).offset(-10);
  });
  arrowView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.centerY().equalTo(readAll->centerYAnchor());
    make.right().equalTo(card->rightAnchor()).offset(-12);
  });
  articleView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(date->bottomAnchor()).offset(18);
    make.left().equalTo(content->leftAnchor()).offset(10);
    make.right().equalTo(content->rightAnchor()).offset(-10);
    make.bottom().equalTo(content->bottomAnchor()).offset(-2);
  });
  TableViewCell::updateConstraints();
}

void YQUserHomepageColumnistArticleCell::updateWithModel(
    const std::shared_ptr<YQUserArticleModel>& model) {
  const YQUserArticleModel empty;
  const auto& record = model ? *model : empty;
  // An absent text becomes two blanks and keeps its line's height; a text that is present but
  // empty stays empty.
  dateLabel_->setText(YQUserArticleRowParts::orTwoBlanks(record.pub_time));
  titleLabel_->setText(YQUserArticleRowParts::orTwoBlanks(record.title));
  platform::ImageLoader::shared().setImage(coverView_, record.cover_middle,
                                           platform::Image::named("columnist-default-cover"));
  detailLabel_->setText(YQUserArticleRowParts::orTwoBlanks(record.summary));
  // Sets the veil whichever way the type asks, which also replaces the visible state left by
  // prepareForReuse.
  YQUserArticleRowParts::showBadge(record.content_type, *coverMaskView_, *mediaTypeView_);
  setNeedsUpdateConstraints();
  setNeedsLayout();
  // Layout is finished on return, which lets heightForModel measure right after this call.
  layoutIfNeeded();
}

void YQUserHomepageColumnistArticleCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // The date, cover and badge keep their old contents here; the next updateWithModel sets them
  // again.
  detailLabel_->setText("");
  titleLabel_->setText("");
  coverMaskView_->setHidden(false);
}

void YQUserHomepageColumnistArticleCell::layoutSubviews() {
  // The base class goes first, so that the label frames read below come from this pass.
  TableViewCell::layoutSubviews();
  // Labels wrap at the width they were given; setting the same width again would start
  // another layout pass.
  if (const double width = titleLabel_->frame().size.width;
      titleLabel_->preferredMaxLayoutWidth() != width) {
    // A changed width means the text may wrap differently: a label narrowed from 300 to 276 points
    // can need another line, and its height must be worked out for 276.
    titleLabel_->setPreferredMaxLayoutWidth(width);
  }
  if (const double width = detailLabel_->frame().size.width;
      detailLabel_->preferredMaxLayoutWidth() != width) {
    detailLabel_->setPreferredMaxLayoutWidth(width);
  }
}
