/*
 * Lays out an article row with the date and state in a left column and the title, summary and
 * counts to their right, after an optional cover. updateWithModel sets the texts first, because
 * the summary's line limit and the gap above it both depend on whether the title is empty;
 * updateConstraints works out that gap later from the title label's own text. The cover views are
 * created only when look_.cover is set, and their null pointers select the text-row layout
 * elsewhere.
 */
#include "usercells/YQUserArticleCell.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "records/YQUserArticleModel.h"
#include "usercells/YQUserArticleRowParts.h"

namespace {
// Equals the date's left margin of 10 plus its width of 66, so the next column starts right where
// the date ends. Changing one of the three means changing the others.
constexpr double kTextColumn = 76;

std::shared_ptr<platform::Label> articleLabel(double size, const platform::Color& color) {
  auto l = std::make_shared<platform::Label>();
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  return l;
}
}  // namespace

YQUserArticleCell::YQUserArticleCell(const Look& look, std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      look_(look),
      dateLabel_(articleLabel(14, platform::Color::rgb(26, 26, 26))),
      stateLabel_(articleLabel(11, platform::Color::rgb(128, 128, 128))),
      titleLabel_(articleLabel(15, platform::Color::rgb(26, 26, 26))),
      detailLabel_(articleLabel(13, platform::Color::rgb(71, 71, 71))),
      viewsView_(std::make_shared<platform::ImageView>(platform::Image::named("public-views"))),
      viewsLabel_(articleLabel(12, yq_contentColor())),
      likesView_(std::make_shared<platform::ImageView>(platform::Image::named("public-like"))),
      likesLabel_(articleLabel(12, yq_contentColor())) {
  detailLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  auto content = contentView();
  content->addSubview(dateLabel_);
  content->addSubview(stateLabel_);
  // The veil is added after the cover so that it lies on top, and it carries the badge as its
  // child. In a text row all three pointers stay null.
  if (look_.cover) {
    coverView_ = std::make_shared<platform::ImageView>();
    coverMaskView_ = std::make_shared<platform::View>();
    coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
    coverMaskView_->setClipsToBounds(true);
    mediaTypeView_ = std::make_shared<platform::ImageView>();
    content->addSubview(coverView_);
    content->addSubview(coverMaskView_);
    coverMaskView_->addSubview(mediaTypeView_);
  }
  for (const std::shared_ptr<platform::View>& view :
       {std::shared_ptr<platform::View>(titleLabel_), std::shared_ptr<platform::View>(detailLabel_),
        std::shared_ptr<platform::View>(viewsView_), std::shared_ptr<platform::View>(viewsLabel_),
        std::shared_ptr<platform::View>(likesView_),
        std::shared_ptr<platform::View>(likesLabel_)}) {
    content->addSubview(view);
  }
  setNeedsUpdateConstraints();
}

YQUserArticleCell::~YQUserArticleCell() = default;

void YQUserArticleCell::updateConstraints() {
  auto content = contentView();
  auto date = dateLabel_;
  auto cover = coverView_;
  auto title = titleLabel_;
  // The texts start right of the cover in the media row, at the date column's end otherwise.
  auto textLeft = [&](platform::ConstraintMaker& make) -> platform::ConstraintDescription& {
    // With a cover the texts start at 76 + 100 + 12 = 188, without one at 76. The title, the
    // summary and the view count icon all use this, which keeps their left edges aligned.
    return cover ? make.left().equalTo(cover->rightAnchor()).offset(12)
                 : make.left().equalTo(content->leftAnchor()).offset(kTextColumn);
  };
  dateLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor()).offset(14);
    make.left().equalTo(content->leftAnchor()).offset(10);
    make.width().equalTo(66);
  });
  stateLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(date->bottomAnchor()).offset(5);
    make.left().equalTo(content->leftAnchor()).offset(10);
    make.width().equalTo(66);
  });
  // The cover's top matches that of the date and the title at 14; with a height of 72 it ends at
  // 86.
  if (cover) {
    cover->updateConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(content->topAnchor()).offset(14);
      make.left().equalTo(content->leftAnchor()).offset(kTextColumn);
      make.width().equalTo(100);
      make.height().equalTo(72);
    });
    coverMaskView_->updateConstraints(
        [&](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
    auto mask = coverMaskView_;
    mediaTypeView_->updateConstraints(
        [&](platform::ConstraintMaker& make) { make.center().equalTo(mask); });
  }
  titleLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(content->topAnchor()).offset(14);
    textLeft(make);
    make.right().equalTo(content->rightAnchor()).offset(-10);
  });
  // Read from the label, not from a record, so the title must be set before this pass runs.
  // Without a title the gap is dropped, and the summary moves up by 7.5 points.
  const double gap = YQTool::isEmptyString(titleLabel_->text()) ? 0 : 7.5;
  detailLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(title->bottomAnchor()).offset(gap);
    textLeft(make);
    make.right().equalTo(content->rightAnchor()).offset(-10);
  });
  viewsView_->updateConstraints([&](platform::ConstraintMaker& make) {
    textLeft(make);
    if (cover) {
      // In a media row the counts end level with the cover's bottom at 86, whatever the row's
      // height; in a text row they follow the row's bottom edge.
      make.bottom().equalTo(cover->bottomAnchor());
    } else {
      make.bottom().equalTo(content->bottomAnchor()).offset(-10);
    }
  });
  YQUserArticleRowParts::placeCounts(*viewsView_, *viewsLabel_, *likesView_, *likesLabel_);
  TableViewCell::updateConstraints();
}

void YQUserArticleCell::updateWithModel(const std::shared_ptr<YQUserArticleModel>& model) {
  const YQUserArticleModel empty;
  // A null model falls back to a default-constructed record, so the texts of the former row are
  // replaced all the same.
  const auto& record = model ? *model : empty;
  dateLabel_->setText(YQUserArticleRowParts::orTwoBlanks(record.pub_time));
  stateLabel_->setText(YQUserArticleRowParts::reviewState(record));
  titleLabel_->setText(record.title.value_or(""));
  detailLabel_->setText(record.summary.value_or(""));
  const bool untitled = YQTool::isEmptyString(titleLabel_->text());
  // An untitled row gives the title's line to the summary: with summaryLinesWithTitle at 2, it may
  // take 3 lines. The limit is set on each update, since a reused cell may have held the other
  // kind of row.
  detailLabel_->setNumberOfLines(look_.summaryLinesWithTitle + (untitled ? 1 : 0));
  viewsLabel_->setText(YQUserArticleRowParts::count(record.click));
  likesLabel_->setText(YQUserArticleRowParts::count(record.praise));
  if (look_.cover) {
    platform::ImageLoader::shared().setImage(
        coverView_, record.cover_thumb, platform::Image::named("reader-club-image-placeholder"));
    YQUserArticleRowParts::showBadge(record.content_type, *coverMaskView_, *mediaTypeView_);
  }
  // The gap under the title is computed only in updateConstraints, so a reused cell would keep the
  // former row's gap without this request.
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQUserArticleCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // Makes the veil visible again in case the former record had it hidden; text rows have none.
  if (coverMaskView_) coverMaskView_->setHidden(false);
}

void YQUserArticleCell::layoutSubviews() {
  // Must run before the frame is read, so that the summary wraps at its current width and not at
  // that of an earlier layout.
  TableViewCell::layoutSubviews();
  // Labels wrap at the width they were given; setting the same width again would start
  // another layout pass.
  if (const double width = detailLabel_->frame().size.width;
      detailLabel_->preferredMaxLayoutWidth() != width) {
    detailLabel_->setPreferredMaxLayoutWidth(width);
  }
}
