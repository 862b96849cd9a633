/*
 * Builds the views of a time-line row in the constructor and refills them for each record.
 * updateWithModel puts the record's values into the labels and the cover, then asks for new
 * constraints and a layout; updateConstraints ties the parts in a chain from the vertical line to
 * the mark, the arrow and the card. look_.cover decides in the constructor whether the three cover
 * views exist, and later methods test that setting or the pointers before using them.
 * layoutSubviews then takes the summary's wrapping width from its laid-out frame.
 */
#include "usercells/YQTimeLineCell.h"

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
std::shared_ptr<platform::Label> label(double size, const platform::Color& color) {
  auto l = std::make_shared<platform::Label>();
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  return l;
}

// A null name gives a view without an image, as for the cover and the badge, whose content depends
// on the record.
std::shared_ptr<platform::ImageView> iconView(const char* name) {
  return std::make_shared<platform::ImageView>(name ? platform::Image::named(name) : nullptr);
}
}  // namespace

YQTimeLineCell::YQTimeLineCell(const Look& look, std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      look_(look),
      dateLabel_(label(14, platform::Color::rgb(77, 77, 77))),
      stateLabel_(label(11, platform::Color::rgb(128, 128, 128))),
      verticalLine_(std::make_shared<platform::View>()),
      cycleView_(std::make_shared<platform::View>()),
      arrowView_(iconView("user-diary-arrow")),
      container_(std::make_shared<platform::View>()),
      detailLabel_(label(13, platform::Color::rgb(71, 71, 71))),
      viewsView_(iconView("public-views")),
      viewsLabel_(label(12, yq_contentColor())),
      likesView_(iconView("public-like")),
      likesLabel_(label(12, yq_contentColor())) {
  const auto alignment =
      look_.centred ? platform::TextAlignment::Center : platform::TextAlignment::Natural;
  dateLabel_->setTextAlignment(alignment);
  stateLabel_->setTextAlignment(alignment);
  verticalLine_->setBackgroundColor(platform::Color::rgb(195, 195, 195));
  cycleView_->setBackgroundColor(yq_backgroundColor());
  // Half of the 12-point side set in updateConstraints, which makes the mark a circle; change the
  // two together.
  cycleView_->layer().setCornerRadius(6);
  cycleView_->setClipsToBounds(true);
  cycleView_->layer().setBorderWidth(1);
  cycleView_->layer().setBorderColor(look_.markBorder);
  container_->setBackgroundColor(platform::Color::white());
  detailLabel_->setNumberOfLines(3);
  detailLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);

  auto content = contentView();
  // The line is added before the mark, so the mark's filled background covers the line where they
  // cross. The casts give the braced list one element type, which the loop needs to compile.
  for (const std::shared_ptr<platform::View>& view :
       {std::shared_ptr<platform::View>(dateLabel_), std::shared_ptr<platform::View>(stateLabel_),
        verticalLine_, cycleView_, std::shared_ptr<platform::View>(arrowView_), container_}) {
    content->addSubview(view);
  }
  for (const std::shared_ptr<platform::View>& view :
       {std::shared_ptr<platform::View>(detailLabel_), std::shared_ptr<platform::View>(viewsView_),
        std::shared_ptr<platform::View>(viewsLabel_), std::shared_ptr<platform::View>(likesView_),
        std::shared_ptr<platform::View>(likesLabel_)}) {
    container_->addSubview(view);
  }
  // Without a cover these three pointers stay null for the cell's whole life. The badge is a child
  // of the veil, so hiding the veil hides the badge too.
  if (look_.cover) {
    coverView_ = iconView(nullptr);
    coverMaskView_ = std::make_shared<platform::View>();
    coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
    coverMaskView_->setClipsToBounds(true);
    mediaTypeView_ = iconView(nullptr);
    container_->addSubview(coverView_);
    container_->addSubview(coverMaskView_);
    coverMaskView_->addSubview(mediaTypeView_);
  }
  content->setBackgroundColor(platform::Color::rgb(234, 242, 246));
  setNeedsUpdateConstraints();
}

YQTimeLineCell::~YQTimeLineCell() = default;

void YQTimeLineCell::updateConstraints() {
  auto content = contentView();
  auto line = verticalLine_;
  auto date = dateLabel_;
  auto mark = cycleView_;
  auto arrow = arrowView_;
  auto card = container_;
  auto cover = coverView_;
  // The column runs from 10 to the line at 76, which leaves 66 points for the date and the state.
  dateLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor()).offset(36);
    make.left().equalTo(content->leftAnchor()).offset(10);
    make.right().equalTo(line->leftAnchor());
  });
  stateLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(date->bottomAnchor()).offset(5);
    make.left().equalTo(content->leftAnchor()).offset(10);
    make.right().equalTo(line->leftAnchor());
  });
  verticalLine_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor());
    make.left().equalTo(content->leftAnchor()).offset(76);
    make.bottom().equalTo(content->bottomAnchor());
    make.width().equalTo(1);
  });
  // Centred on the line, whose middle is at 76.5, the mark spans 70.5 to 82.5. It follows the
  // date's centre, so moving the date moves the mark and the arrow as well.
  cycleView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.centerX().equalTo(line->centerXAnchor());
    make.centerY().equalTo(date->centerYAnchor());
    make.width().equalTo(12);
    make.height().equalTo(12);
  });
  // The arrow starts at 82.5 + 3 = 85.5; when narrow it ends at 92.5, where the card begins.
  arrowView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(mark->rightAnchor()).offset(3);
    make.centerY().equalTo(mark->centerYAnchor());
    if (look_.narrowArrow) make.width().equalTo(7);
  });
  // 18 points above and 80 of card make 98, one less than the 99 of kRowHeight; a taller card
  // would run out of the row.
  container_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor()).offset(18);
    make.left().equalTo(arrow->rightAnchor());
    make.right().equalTo(content->rightAnchor()).offset(-10);
    make.height().equalTo(80);
  });
  // Beside a cover the text ends 7 + 65 + 8 = 80 points before the card's right edge, otherwise 4.
  // No bottom is set here: the three-line limit from the constructor is what bounds the text above
  // the counts.
  detailLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(card->topAnchor()).offset(8);
    make.left().equalTo(card->leftAnchor()).offset(8);
    if (cover) {
      make.right().equalTo(cover->leftAnchor()).offset(-8);
    } else {
      make.right().equalTo(card->rightAnchor()).offset(-4);
    }
  });
  // A 65-point cover centred in the 80-point card leaves 7.5 points above and below.
  if (cover) {
    cover->updateConstraints([&](platform::ConstraintMaker& make) {
      make.right().equalTo(card->rightAnchor()).offset(-7);
      make.centerY().equalTo(card->centerYAnchor());
      make.width().equalTo(65);
      make.height().equalTo(65);
    });
    coverMaskView_->updateConstraints(
        [&](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
    auto mask = coverMaskView_;
    mediaTypeView_->updateConstraints(
        [&](platform::ConstraintMaker& make) { make.center().equalTo(mask); });
  }
  viewsView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(card->leftAnchor()).offset(8);
    make.bottom().equalTo(card->bottomAnchor()).offset(-8);
  });
  YQUserArticleRowParts::placeCounts(*viewsView_, *viewsLabel_, *likesView_, *likesLabel_);
  TableViewCell::updateConstraints();
}

void YQTimeLineCell::updateWithModel(const std::shared_ptr<YQUserArticleModel>& model) {
  const YQUserArticleModel empty;
  // A null model is read as a default-constructed record, so every element is still overwritten.
  // Both branches are lvalues, so the record is bound without a copy, and `empty` must outlive the
  // reference.
  const auto& record = model ? *model : empty;
  dateLabel_->setText(YQUserArticleRowParts::orTwoBlanks(record.pub_time));
  stateLabel_->setText(YQUserArticleRowParts::reviewState(record));
  detailLabel_->setText(YQUserArticleRowParts::orTwoBlanks(record.summary));
  viewsLabel_->setText(YQUserArticleRowParts::count(record.click));
  likesLabel_->setText(YQUserArticleRowParts::count(record.praise));
  // The same flag guarded the creation of these views, so the dereferences below never meet a null
  // pointer in a media row.
  if (look_.cover) {
    platform::ImageLoader::shared().setImage(coverView_, record.cover_thumb,
                                             platform::Image::named(look_.coverPlaceholder));
    YQUserArticleRowParts::showBadge(record.content_type, *coverMaskView_, *mediaTypeView_);
  }
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQTimeLineCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // Undoes any hiding left from the last record, so the next one starts with the veil visible. The
  // pointer is null in a text row.
  if (coverMaskView_) coverMaskView_->setHidden(false);
  detailLabel_->setText("");
}

void YQTimeLineCell::layoutSubviews() {
  // The base class lays out first, so that the width read below is the one of this pass.
  TableViewCell::layoutSubviews();
  // Labels wrap at the width they were given; setting the same width again would start
  // another layout pass.
  if (const double width = detailLabel_->frame().size.width;
      detailLabel_->preferredMaxLayoutWidth() != width) {
    detailLabel_->setPreferredMaxLayoutWidth(width);
  }
}
