/*
 * Builds, fills and lays out the part common to all reading-circle rows. A derived row calls
 * addViews once while it is constructed; each fill then runs fillShared, sets the row's own media
 * and ends with relayout, which leads to updateConstraints and layoutSkeleton. The skeleton reads
 * the label texts to choose its gaps, so texts must be set before it runs. Taps go through
 * callbacks looked up at the moment of the tap, so the feed may set them before or after the fill.
 */
#include "community/YQReaderClubBaseCell.h"

#include <cmath>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Control.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"

namespace {
const platform::Color kTextColor = platform::Color::rgb(51, 51, 51);
}

YQReaderClubBaseCell::YQReaderClubBaseCell(platform::TableViewCellStyle,
                                           std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The style passed in is not used; every row is built with the default one.
  setBackgroundColor(yq_backgroundColor());
  contentView()->setBackgroundColor(yq_backgroundColor());
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
}

const std::shared_ptr<platform::View>& YQReaderClubBaseCell::container() {
  if (!container_) {
    container_ = std::make_shared<platform::View>();
    container_->setBackgroundColor(platform::Color::white());
  }
  return container_;
}

const std::shared_ptr<YQReaderClubUserBarView>& YQReaderClubBaseCell::userBarView() {
  if (!userBarView_) userBarView_ = std::make_shared<YQReaderClubUserBarView>();
  return userBarView_;
}

const std::shared_ptr<platform::Label>& YQReaderClubBaseCell::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>();
    titleLabel_->setFont(platform::Font::boldSystem(18));
    titleLabel_->setTextColor(kTextColor);
  }
  return titleLabel_;
}

const std::shared_ptr<platform::Label>& YQReaderClubBaseCell::descLabel() {
  if (!descLabel_) {
    descLabel_ = std::make_shared<platform::Label>();
    descLabel_->setFont(platform::Font::system(16));
    descLabel_->setTextColor(kTextColor);
    descLabel_->setNumberOfLines(kCollapsedLines);
    descLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    // A row filled before it is measured is shorter than its content: the summary gives way
    // first, so the layout of that moment is still one and the same.
    descLabel_->setCompressionResistancePriority(platform::LayoutPriority::DefaultHigh - 1,
                                                 platform::LayoutAxis::Vertical);
  }
  return descLabel_;
}

const std::shared_ptr<platform::Label>& YQReaderClubBaseCell::readAllLabel() {
  if (!readAllLabel_) {
    readAllLabel_ = std::make_shared<platform::Label>();
    readAllLabel_->setFont(platform::Font::system(16));
    readAllLabel_->setTextColor(platform::Color::rgb(65, 158, 225));
    readAllLabel_->setText("全文");
    // The cell owns the label and the label its recognizer, so the handler takes a plain pointer
    // to the cell; a shared one would keep the cell alive through its own label. The recognizer
    // itself is held for the guard's delayed job.
    readAllRecognizer_ = std::make_shared<platform::TapGestureRecognizer>(
        [this](platform::GestureRecognizer& recognizer) {
          auto held = recognizer.shared_from_this();
          guardTap([held](bool on) { held->setEnabled(on); }, readAllAction);
        });
    readAllLabel_->addGestureRecognizer(readAllRecognizer_);
    readAllLabel_->setUserInteractionEnabled(true);
  }
  return readAllLabel_;
}

const std::shared_ptr<YQReaderClubCountBarView>& YQReaderClubBaseCell::countBarView() {
  if (!countBarView_) {
    countBarView_ = std::make_shared<YQReaderClubCountBarView>();
    countBarView_->likesButton()->addTarget(
        [this](platform::Control& sender) {
          auto held = std::static_pointer_cast<platform::Control>(sender.shared_from_this());
          guardTap([held](bool on) { held->setEnabled(on); }, likeAction);
        },
        platform::ControlEventTouchUpInside);
    countBarView_->commentsButton()->addTarget(
        [this](platform::Control& sender) {
          auto held = std::static_pointer_cast<platform::Control>(sender.shared_from_this());
          guardTap([held](bool on) { held->setEnabled(on); }, commentAction);
        },
        platform::ControlEventTouchUpInside);
  }
  return countBarView_;
}

// The control is off at once and on again 2 s later (the job holds the control, so it runs
// after reuse too); the callback runs now.
void YQReaderClubBaseCell::guardTap(const std::function<void(bool)>& setEnabled,
                                    const Action& action) {
  // Two taps one second apart report once. The guard also runs when no callback is set, and the
  // delayed job uses only the control, so the cell may be gone by then.
  setEnabled(false);
  platform::MainQueue::shared().after(kTapGuardSeconds, [setEnabled] { setEnabled(true); });
  if (action) action();
}

// Taken from the screen and not from the label, so that lines can be counted before the row has a
// size: a screen 375 wide gives 304.
double YQReaderClubBaseCell::textWidth() {
  return platform::Display::main().size().width - kTextInset;
}

// Measures the text itself, so the label's own line limit doesn't affect the count. The height is
// capped at the given one and a part of a line counts as a whole: a height of 50 with lines of 20
// is 2.5, so 3 lines.
int YQReaderClubBaseCell::numberLinesOfLabel(const platform::Label& label, platform::Size size) {
  if (label.text().empty()) return 0;
  const auto layout = platform::TextMetrics::layout(label.text(), label.font(), size.width);
  const double height = std::min(layout.size.height, size.height);
  const float lineHeight = static_cast<float>(label.font().lineHeight());
  return static_cast<int>(std::ceil(static_cast<float>(height) / lineHeight));
}

// All the shared views must be in the card before layoutSkeleton ties them to one another. The
// call only marks the constraints as due; they are made later by the row's own updateConstraints.
void YQReaderClubBaseCell::addViews(const std::shared_ptr<platform::View>& media) {
  contentView()->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                     platform::AutoresizingFlexibleHeight);
  contentView()->addSubview(container());
  container()->addSubview(userBarView());
  container()->addSubview(titleLabel());
  container()->addSubview(descLabel());
  container()->addSubview(readAllLabel());
  if (media) container()->addSubview(media);
  container()->addSubview(countBarView());
  setNeedsUpdateConstraints();
}

void YQReaderClubBaseCell::fillShared(const std::shared_ptr<YQContentModel>& model,
                                      bool wrapsAnyCharacterExpanded,
                                      const std::string& emptyDescription) {
  // A null record changes nothing, so the row keeps its earlier texts and callbacks.
  if (!model) return;
  userBarView()->updateWithModel(model);
  titleLabel()->setText(YQTool::isEmptyString(model->title) ? "" : *model->title);
  descLabel()->setText(YQTool::isEmptyString(model->summary) ? emptyDescription : *model->summary);
  // Only a post whose whole text is its summary expands in place; otherwise the tap reaches
  // the row, which opens the post.
  readAllLabel()->setUserInteractionEnabled(model->is_html == "0");
  const bool expanded = model->showAllSummary;
  // Set on every fill, both ways, because a reused row may still carry the expanded state of
  // another post; 0 lifts the line limit.
  descLabel()->setNumberOfLines(expanded ? 0 : kCollapsedLines);
  if (wrapsAnyCharacterExpanded) {
    descLabel()->setLineBreakMode(expanded ? platform::LineBreakMode::CharWrap
                                           : platform::LineBreakMode::TruncateTail);
  }
  // Counted after the text is set and independent of the expanded state. Three lines or fewer
  // leave the toggle without text, which also makes layoutSkeleton use its smaller or separate
  // gap; four lines show "全文" when collapsed and "收起" when expanded.
  const int lines = numberLinesOfLabel(*descLabel(), {textWidth(), kMeasureHeight});
  readAllLabel()->setText(lines <= kCollapsedLines ? "" : expanded ? "收起" : "全文");
  // A missing comment count becomes 0 and a fraction is cut off, 12.7 to 12; likes are passed on
  // as they came. Only a status of exactly 1 shows the post as liked.
  countBarView()->updateWithComments(std::trunc(model->comment_count.value_or(0)), model->praise,
                                     model->praise_status == 1.0);
  // The author bar belongs to this cell, so a strong pointer in its callbacks would make a cycle
  // and neither would be freed. Getting the weak one needs a cell already owned by a shared_ptr,
  // so this can't run from a constructor.
  auto weak = std::weak_ptr<YQReaderClubBaseCell>(
      std::static_pointer_cast<YQReaderClubBaseCell>(shared_from_this()));
  userBarView()->followAction = [weak] {
    auto self = weak.lock();
    if (self && self->followAction) self->followAction();
  };
  userBarView()->avatarAction = [weak] {
    auto self = weak.lock();
    if (self && self->avatarAction) self->avatarAction();
  };
}

// Hangs the views in one chain: author bar, title, description, toggle, media, count bar. A label
// without text stays in the chain, and its gap is replaced by the one meant for that case. An
// audio row with a short description and no title gets 0, 7.5, 0 and 14 as the gaps from the
// author bar down to the media.
void YQReaderClubBaseCell::layoutSkeleton(const Gaps& gaps,
                                          const std::shared_ptr<platform::View>& media) {
  const bool hasTitle = !titleLabel()->text().empty();
  const bool hasDesc = !descLabel()->text().empty();
  const bool hasToggle = !readAllLabel()->text().empty();
  container()->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(10);
    make.left().right().bottom().equalTo(0);
  });
  userBarView()->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(0);
    make.height().equalTo(58);
  });
  auto bar = userBarView();
  const double titleGap = hasTitle ? gaps.titleGap : 0;
  titleLabel()->updateConstraints([bar, titleGap](platform::ConstraintMaker& make) {
    make.top().equalTo(bar->bottomAnchor()).offset(titleGap);
    make.left().equalTo(kTextLeft);
    make.right().equalTo(-10);
  });
  auto title = titleLabel();
  const double descGap = hasTitle ? gaps.descGapAfterTitle : gaps.descGapWithoutTitle;
  descLabel()->updateConstraints([title, descGap](platform::ConstraintMaker& make) {
    make.top().equalTo(title->bottomAnchor()).offset(descGap);
    make.left().equalTo(kTextLeft);
    make.right().equalTo(-10);
  });
  auto desc = descLabel();
  const double toggleGap = hasToggle ? gaps.toggleGap : gaps.toggleGapWithoutText;
  readAllLabel()->updateConstraints([desc, toggleGap](platform::ConstraintMaker& make) {
    make.top().equalTo(desc->bottomAnchor()).offset(toggleGap);
    make.left().equalTo(kTextLeft);
  });
  std::shared_ptr<platform::View> above = readAllLabel();
  if (media) {
    const double mediaGap = hasTitle || hasDesc ? gaps.mediaGap : gaps.mediaGapWithoutTexts;
    media->updateConstraints([above, mediaGap](platform::ConstraintMaker& make) {
      make.top().equalTo(above->bottomAnchor()).offset(mediaGap);
      make.left().equalTo(kTextLeft);
    });
    // The count bar hangs from the last view present: the media, or the toggle in a row without
    // media.
    above = media;
  }
  countBarView()->updateConstraints([above](platform::ConstraintMaker& make) {
    make.top().equalTo(above->bottomAnchor()).offset(16);
    make.left().right().equalTo(0);
    // At most: a row rounded up to whole points keeps the room below the bar instead of
    // stretching one of the texts above it.
    make.bottom().lessThanOrEqualTo(0);
    make.height().equalTo(38.5);
  });
}

void YQReaderClubBaseCell::relayout() {
  // Call this last in a fill, as the constraints depend on the texts and on the cover size or bar
  // inset just stored. The second round is requested explicitly, so it runs even if the first left
  // nothing pending.
  setNeedsUpdateConstraints();
  layoutIfNeeded();
  setNeedsLayout();
  layoutIfNeeded();
}

void YQReaderClubBaseCell::layoutSubviews() {
  // The summary wraps at the text column's width; setting it again would start another layout
  // pass, so it is set only when it changes.
  const double width = textWidth();
  if (descLabel()->preferredMaxLayoutWidth() != width)
    descLabel()->setPreferredMaxLayoutWidth(width);
  TableViewCell::layoutSubviews();
}

void YQReaderClubBaseCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // The callbacks speak for the post shown before, so a tap must not reach them once the row is
  // reused. The author bar's own callbacks can stay, as they forward only to callbacks that are
  // set.
  followAction = nullptr;
  avatarAction = nullptr;
  readAllAction = nullptr;
  likeAction = nullptr;
  commentAction = nullptr;
  readAllLabel()->setText("");
  descLabel()->setText("");
  titleLabel()->setText("");
}
