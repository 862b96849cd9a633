/*
 * Builds a bottom sheet of tracks, fills it and slides it in and out. initWithDelegate() creates
 * the sheet first and wires its table, button and tap afterwards, because the wiring needs an
 * object that is already shared. New tracks from setMusics() and a new setCurrentIndex() reach the
 * screen through reloadData(). show() and dismiss() share the weak window_, which tells whether
 * the sheet is up and lets a late animation end see that it belongs to an earlier showing. Row
 * taps go out through the delegate, while the close button and the dimmed background both end in
 * dismiss().
 */
#include "player/YQMusicPlayerMusicListView.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "player/YQMusicPlayerMusicListCell.h"
#include "player/YQPlayerModel.h"

using platform::Color;
using platform::ConstraintMaker;

namespace {

// The cast is unchecked, so the weak pointer must come from a sheet of this class. A sheet that
// has gone gives null, which callers test before use.
std::shared_ptr<YQMusicPlayerMusicListView> lockSheet(const std::weak_ptr<platform::View>& weak) {
  return std::static_pointer_cast<YQMusicPlayerMusicListView>(weak.lock());
}

}  // namespace

std::shared_ptr<YQMusicPlayerMusicListView> YQMusicPlayerMusicListView::initWithDelegate(
    std::weak_ptr<YQMusicPlayerMusicListViewDelegate> delegate) {
  auto sheet = std::make_shared<YQMusicPlayerMusicListView>();
  sheet->delegate_ = std::move(delegate);
  sheet->setUp();
  return sheet;
}

YQMusicPlayerMusicListView::YQMusicPlayerMusicListView() : View(platform::Rect{}) {
  setBackgroundColor(Color::white());
  backgroundView_ = std::make_shared<platform::View>();
  backgroundView_->setBackgroundColor(Color::black().withAlpha(0.4));
  titleLabel_ = std::make_shared<platform::Label>(" ");
  titleLabel_->setFont(platform::Font::system(17));
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  lineView_ = std::make_shared<platform::View>();
  lineView_->setBackgroundColor(yq_lineColor());
  tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(Color::clear());
  tableView_->setTableFooterView(std::make_shared<platform::View>());
  // Registered under the identifier that cellForRowAtIndexPath() dequeues with; its unchecked cast
  // to this cell class relies on that.
  tableView_->registerCellClass<YQMusicPlayerMusicListCell>(
      YQMusicPlayerMusicListCell::reuseIdentifier());
  bottomView_ = std::make_shared<platform::View>();
  bottomView_->setBackgroundColor(Color::rgb(245, 245, 245));
  closeButton_ = platform::Button::make();
  closeButton_->setAttributedTitle(
      YQTool::attrString("关闭", yq_titleColor(), platform::Font::system(17)));
  addSubview(titleLabel_);
  addSubview(lineView_);
  addSubview(tableView_);
  addSubview(bottomView_);
  bottomView_->addSubview(closeButton_);
}

// Hides a window that outlives the sheet. If the window is itself being destroyed, lock() already
// gives null and nothing happens here.
YQMusicPlayerMusicListView::~YQMusicPlayerMusicListView() {
  if (auto shown = window_.lock()) shown->setHidden(true);
}

// Must run on a sheet that a shared_ptr already owns: shared_from_this() throws in the
// constructor, so initWithDelegate() calls this after make_shared.
void YQMusicPlayerMusicListView::setUp() {
  auto self = std::static_pointer_cast<YQMusicPlayerMusicListView>(shared_from_this());
  // The aliasing constructor points at the interface base but shares the sheet's own reference
  // count, so no second owner of the same object arises.
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // The handlers below belong to views that the sheet owns. A strong reference in them would form
  // a cycle and the sheet would never be freed.
  std::weak_ptr<platform::View> weak = self;
  closeButton_->addTarget(
      [weak](platform::Control& sender) {
        if (auto sheet = lockSheet(weak)) sheet->closeAction(sender);
      },
      platform::ControlEventTouchUpInside);
  backgroundView_->addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([weak](platform::GestureRecognizer&) {
        if (auto sheet = lockSheet(weak)) sheet->dismiss();
      }));
  setNeedsUpdateConstraints();
}

double YQMusicPlayerMusicListView::selfHeight() {
  return platform::Display::main().bounds().width() >= 375 ? 424 : 324;
}

// Stacks the views from top to bottom. The table gets no height of its own and takes what is left
// between the line and the bottom bar: in a sheet 424 high that is 424 - 15 - 15 - 0.5 - 44 =
// 349.5 less the title's height.
void YQMusicPlayerMusicListView::updateConstraints() {
  auto title = titleLabel_;
  auto line = lineView_;
  auto table = tableView_;
  titleLabel_->updateConstraints([](ConstraintMaker& make) {
    make.top().equalTo(15);
    make.left().equalTo(10);
    make.right().equalTo(-10);
  });
  lineView_->updateConstraints([title](ConstraintMaker& make) {
    make.top().equalTo(title->bottomAnchor()).offset(15);
    make.left().right().equalTo(0);
    make.height().equalTo(0.5);
  });
  tableView_->updateConstraints([line](ConstraintMaker& make) {
    make.top().equalTo(line->bottomAnchor());
    make.left().right().equalTo(0);
  });
  bottomView_->updateConstraints([table](ConstraintMaker& make) {
    make.top().equalTo(table->bottomAnchor());
    make.left().right().bottom().equalTo(0);
    make.height().equalTo(44);
  });
  closeButton_->updateConstraints([](ConstraintMaker& make) {
    make.center().equalTo(platform::Point{0, 0});
    make.width().equalTo(64);
  });
}

// Neither setMusics() nor setCurrentIndex() refreshes anything, so call this after them. Twelve
// tracks give the title "全部音频（12）".
void YQMusicPlayerMusicListView::reloadData() {
  titleLabel_->setText("全部音频（" + std::to_string(musics_.size()) + "）");
  tableView_->reloadData();
}

void YQMusicPlayerMusicListView::show() {
  const auto bounds = platform::Display::main().bounds();
  // Both views leave the old window before they join the new one, and the old window is hidden at
  // once, since the earlier slide's end will no longer do it.
  if (auto shown = window_.lock()) {  // shown again before the last slide down ended
    removeFromSuperview();
    backgroundView_->removeFromSuperview();
    shown->setHidden(true);
  }
  auto window = std::make_shared<platform::Window>(bounds);
  window->setWindowLevel(platform::WindowLevel::Alert);
  // Showing the window must come before this method returns: window_ is weak, and the local
  // pointer is gone after the last line.
  window->setHidden(false);
  window_ = window;
  backgroundView_->setFrame(bounds);
  window->addSubview(backgroundView_);
  window->addSubview(shared_from_this());
  const double height = selfHeight();
  // Starts just below the screen's lower edge. On a screen 800 high with a sheet of 424, the top
  // edge moves from 800 to 376.
  setFrame({0, bounds.height(), bounds.width(), height});
  std::weak_ptr<platform::View> weak = weak_from_this();
  View::animate(
      kSlideDuration,
      [this, bounds, height] {
        setFrame({0, bounds.height() - height, bounds.width(), height});
      },
      [weak](bool) {
        if (auto sheet = lockSheet(weak)) sheet->setNeedsUpdateConstraints();
      });
}

void YQMusicPlayerMusicListView::dismiss() {
  auto shown = window_.lock();
  // No window means that the sheet is not up, so a call before show() or after a finished slide
  // does nothing.
  if (!shown) return;
  // The slide starts from the current frame and moves down by the sheet's own height, for example
  // from 376 to 800.
  const auto start = frame();
  std::weak_ptr<platform::View> weak = weak_from_this();
  std::weak_ptr<platform::Window> weakWindow = shown;
  View::animate(
      kSlideDuration,
      [this, start] {
        setFrame({start.minX(), start.minY() + start.height(), start.width(), start.height()});
      },
      [weak, weakWindow](bool) {
        auto sheet = lockSheet(weak);
        auto window = weakWindow.lock();
        // Shown again meanwhile: that showing keeps its window.
        if (!sheet || !window || sheet->window_.lock() != window) return;
        // Both views are taken out so that the next show() can add them to a fresh window, and
        // window_ is cleared last to mark the sheet as down.
        sheet->removeFromSuperview();
        sheet->backgroundView_->removeFromSuperview();
        window->setHidden(true);
        sheet->window_.reset();
      });
}

void YQMusicPlayerMusicListView::closeAction(platform::Control&) { dismiss(); }

int YQMusicPlayerMusicListView::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(musics_.size());
}

platform::TableViewCellPtr YQMusicPlayerMusicListView::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<YQMusicPlayerMusicListCell>(
      table.dequeueReusableCell(YQMusicPlayerMusicListCell::reuseIdentifier(), indexPath));
  // There is no range check here: the row must come from the count given above, so a shorter list
  // needs reloadData() before the table asks for rows again.
  const auto& music = musics_[static_cast<std::size_t>(indexPath.row())];
  // Cells are reused, so title, playing mark and lock are set on each pass; one left out could
  // keep the value of another row.
  cell->setMusicName(music->title);
  cell->setIsPlaying(indexPath.row() == currentIndex_);
  cell->setInvisible(music->invisible);
  return cell;
}

std::optional<double> YQMusicPlayerMusicListView::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath&) {
  return kRowHeight;
}

// With three tracks, rows 0 to 2 are accepted and row 3 is ignored. currentIndex_ changes before
// the delegate is told, so the delegate already reads the new index from the sheet.
void YQMusicPlayerMusicListView::didSelectRowAtIndexPath(platform::TableView&,
                                                         const platform::IndexPath& indexPath) {
  if (indexPath.row() < 0 || indexPath.row() >= static_cast<long>(musics_.size())) return;
  currentIndex_ = indexPath.row();
  // A copy of the pointer, not a reference into musics_: the delegate may call setMusics() during
  // the call, which would leave a reference dangling.
  const auto music = musics_[static_cast<std::size_t>(indexPath.row())];
  if (auto delegate = delegate_.lock()) delegate->musicPlayerMusicListView(*this, music);
}
