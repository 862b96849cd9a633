/*
 * Builds and lays out a card whose middle view comes from a subclass. The subclass constructor
 * calls buildCard() with that view; for each record its updateWithModel() calls fillTexts(), sets
 * its own media and ends with relayout(). Constraints form one vertical chain from the top of the
 * row to its bottom, so the texts and the media decide the row's height. The views are created by
 * their getters on first use and then kept for the cell's life.
 */
#include "community/YQColumnistArticleBaseCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

namespace {
const platform::Color kChipColor = platform::Color::rgb(217, 217, 217);
const platform::Color kCardBorderColor = platform::Color::rgb(191, 191, 191);

std::shared_ptr<platform::Label> label(double size, const platform::Color& color) {
  auto made = std::make_shared<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  return made;
}
}  // namespace

// Leaves the card unbuilt, because the media view is a member of the subclass and does not exist
// yet while this constructor runs. Each subclass must call buildCard() in its own constructor.
YQColumnistArticleBaseCell::YQColumnistArticleBaseCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void YQColumnistArticleBaseCell::buildCard(const std::shared_ptr<platform::View>& media) {
  // Kept because updateConstraints() hangs the summary from this view and dereferences it without
  // a check; buildCard() therefore has to run before the first constraint pass.
  media_ = media;
  contentView()->addSubview(dateLabel());
  contentView()->addSubview(articleView());
  // The constraints tie these views to one another, so all of them have to be in the card before
  // the first pass. A subclass that stacks a view over the media adds it after this loop.
  for (const auto& view :
       std::vector<std::shared_ptr<platform::View>>{titleLabel(), nameLabel(), media, detailLabel(),
                                                    sepratorLine(), readAllLabel(), arrowView()}) {
    articleView()->addSubview(view);
  }
  setBackgroundColor(yq_backgroundColor());
  setNeedsUpdateConstraints();
}

const std::shared_ptr<platform::Label>& YQColumnistArticleBaseCell::dateLabel() {
  if (!dateLabel_) {
    dateLabel_ = label(13, platform::Color::white());
    dateLabel_->setBackgroundColor(kChipColor);
    dateLabel_->layer().setCornerRadius(3);
    // Without clipping, the chip's background could be drawn past its rounded corners.
    dateLabel_->setClipsToBounds(true);
  }
  return dateLabel_;
}

const std::shared_ptr<platform::View>& YQColumnistArticleBaseCell::articleView() {
  if (!articleView_) {
    articleView_ = std::make_shared<platform::View>();
    articleView_->setBackgroundColor(platform::Color::white());
    articleView_->layer().setCornerRadius(5);
    articleView_->layer().setBorderWidth(0.5);
    articleView_->layer().setBorderColor(kCardBorderColor);
    articleView_->setClipsToBounds(true);
  }
  return articleView_;
}

const std::shared_ptr<platform::Label>& YQColumnistArticleBaseCell::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = label(18, yq_titleColor());
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  }
  return titleLabel_;
}

const std::shared_ptr<platform::Label>& YQColumnistArticleBaseCell::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = label(13, yq_contentColor());
    // Interaction is switched on so that the label receives the touches its tap recognizer needs.
    // The handler holds a plain pointer to the cell, so the recognizer must not outlive it.
    nameLabel_->setUserInteractionEnabled(true);
    nameLabel_->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
        [this](platform::GestureRecognizer&) { nameTapAction(); }));
  }
  return nameLabel_;
}

const std::shared_ptr<platform::Label>& YQColumnistArticleBaseCell::detailLabel() {
  if (!detailLabel_) {
    detailLabel_ = label(13, yq_titleColor());
    detailLabel_->setNumberOfLines(3);
    detailLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  }
  return detailLabel_;
}

const std::shared_ptr<platform::View>& YQColumnistArticleBaseCell::sepratorLine() {
  if (!sepratorLine_) {
    sepratorLine_ = std::make_shared<platform::View>();
    sepratorLine_->setBackgroundColor(yq_lineColor());
  }
  return sepratorLine_;
}

const std::shared_ptr<platform::Label>& YQColumnistArticleBaseCell::readAllLabel() {
  if (!readAllLabel_) {
    readAllLabel_ = label(13, yq_titleColor());
    readAllLabel_->setText("阅读全文");
  }
  return readAllLabel_;
}

const std::shared_ptr<platform::ImageView>& YQColumnistArticleBaseCell::arrowView() {
  if (!arrowView_) {
    arrowView_ =
        std::make_shared<platform::ImageView>(platform::Image::named("columnist-arrow-right"));
  }
  return arrowView_;
}

void YQColumnistArticleBaseCell::nameTapAction() {
  // Calling an empty std::function throws, so a tap does nothing until the owner has set a
  // handler.
  if (didTapNameLabel) didTapNameLabel();
}

// A missing field is written as an empty text rather than skipped; otherwise a recycled row would
// go on showing the former article's date or author.
void YQColumnistArticleBaseCell::fillTexts(const YQContentModel& model) {
  dateLabel()->setText(model.pub_time.value_or(""));
  titleLabel()->setText(model.title.value_or(""));
  nameLabel()->setText(model.user_name.value_or(""));
  detailLabel()->setText(model.summary.value_or(""));
}

// The first pass runs layoutSubviews(), which may give the title and summary a new wrap width.
// setNeedsLayout() then forces a second pass that starts with that width already in place; without
// it the second layoutIfNeeded() could find nothing to do.
void YQColumnistArticleBaseCell::relayout() {
  setNeedsUpdateConstraints();
  layoutIfNeeded();
  setNeedsLayout();
  layoutIfNeeded();
}

// Each view hangs from the bottom of the one above it, and the last is pinned to the card's
// bottom, so removing one link leaves the height undetermined. With a media view of height 186 and
// gap 10, the fixed parts are 24 + 18 + 18 above the card, 270.5 inside it and 2 below, 332.5 in
// all, plus the heights of the title, name, summary and "阅读全文". It runs again after each
// relayout(), hence updateConstraints on the views.
void YQColumnistArticleBaseCell::updateConstraints() {
  auto date = dateLabel();
  auto card = articleView();
  date->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(24);
    make.centerX().equalTo(0);
    make.height().equalTo(18);
  });
  card->updateConstraints([date](platform::ConstraintMaker& make) {
    make.top().equalTo(date->bottomAnchor()).offset(18);
    make.left().equalTo(10);
    make.right().equalTo(-10);
    make.bottom().equalTo(-2);
  });
  titleLabel()->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(18);
    make.left().equalTo(12);
    make.right().equalTo(-12);
  });
  auto title = titleLabel();
  // There is no right edge here, so the label is as wide as its text and a tap beside the name
  // does not count as a tap on it.
  nameLabel()->updateConstraints([title](platform::ConstraintMaker& make) {
    make.top().equalTo(title->bottomAnchor()).offset(10);
    make.left().equalTo(12);
  });
  // The subclass must give the media view a top below the name and a height, since the summary
  // hangs from its bottom.
  layoutMedia(nameLabel());
  auto media = media_;
  detailLabel()->updateConstraints([media](platform::ConstraintMaker& make) {
    make.top().equalTo(media->bottomAnchor()).offset(13);
    make.left().equalTo(12);
    make.right().equalTo(-12);
  });
  auto detail = detailLabel();
  sepratorLine()->updateConstraints([detail](platform::ConstraintMaker& make) {
    make.top().equalTo(detail->bottomAnchor()).offset(13);
    make.left().equalTo(12);
    make.right().equalTo(-12);
    make.height().equalTo(0.5);
  });
  auto line = sepratorLine();
  readAllLabel()->updateConstraints([line](platform::ConstraintMaker& make) {
    make.top().equalTo(line->bottomAnchor()).offset(10);
    make.left().equalTo(12);
    // Closes the chain: together with the card's own bottom constraint, this turns the contents'
    // heights into the height of the row.
    make.bottom().equalTo(-10);
  });
  auto readAll = readAllLabel();
  // The arrow follows the middle of "阅读全文" and takes no part in the height.
  arrowView()->updateConstraints([readAll](platform::ConstraintMaker& make) {
    make.centerY().equalTo(readAll->centerYAnchor());
    make.right().equalTo(-12);
  });
  TableViewCell::updateConstraints();
}

// Title and summary wrap at the texts' width on every screen size. A changed width starts
// another layout pass by itself, so it is set only when it changes.
void YQColumnistArticleBaseCell::layoutSubviews() {
  // The insets are the card's 10 and the text's 12 on both sides, 2 * (10 + 12) = 44, so a screen
  // 375 wide gives 331. Changing the side constraints in updateConstraints() means changing
  // kTextInsets too.
  const double width = platform::Display::main().size().width - kTextInsets;
  for (const auto& text : {titleLabel(), detailLabel()}) {
    if (text->preferredMaxLayoutWidth() != width) text->setPreferredMaxLayoutWidth(width);
  }
  TableViewCell::layoutSubviews();
}

// Empties the two texts that can wrap; the date and the name keep their old values until
// fillTexts() replaces them.
void YQColumnistArticleBaseCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  titleLabel()->setText("");
  detailLabel()->setText("");
}
