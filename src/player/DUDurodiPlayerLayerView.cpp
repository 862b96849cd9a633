/*
 * Builds the player's controls, lays them out and moves them between their shown and hidden
 * states. The constructor creates the view tree, and setUp then connects the episode table and
 * adds the constraints. Setters store a value and pass it to an update or animate method, so the
 * stored flags and the picture change together. Full screen decides which button ends the bottom
 * bar, and the definition list takes its position from that button's laid-out frame. Taps on
 * definitions and episodes leave through callbacks, while the other controls get their actions
 * from outside.
 */
#include "player/DUDurodiPlayerLayerView.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"
#include "player/DUDurodiAlbumCell.h"

using platform::Button;
using platform::Color;
using platform::ConstraintMaker;
using platform::Font;
using platform::Image;
using platform::Label;
using platform::View;

namespace {

constexpr double kBarFade = 0.2;
constexpr double kListMove = 0.1;

std::shared_ptr<Label> timeLabel() {
  auto label = std::make_shared<Label>("00:00");
  label->setFont(Font::system(13));
  label->setTextColor(Color::white());
  return label;
}

void setWhiteTitle(Button& button, const std::optional<std::string>& title) {
  button.setAttributedTitle(YQTool::attrString(title, Color::white(), Font::system(15)));
}

std::shared_ptr<Button> borderedButton() {
  auto button = Button::make();
  button->layer().setBorderColor(Color::white());
  button->layer().setBorderWidth(0.5);
  button->setClipsToBounds(true);
  return button;
}

}  // namespace

// Two steps are needed because shared_from_this does not work inside a constructor. A view
// constructed directly has neither constraints nor a data source for its episode table.
std::shared_ptr<DUDurodiPlayerLayerView> DUDurodiPlayerLayerView::make() {
  auto view = std::make_shared<DUDurodiPlayerLayerView>();
  view->setUp();
  return view;
}

DUDurodiPlayerLayerView::DUDurodiPlayerLayerView() {
  setBackgroundColor(Color::black());

  topView_ = std::make_shared<View>();
  topView_->setBackgroundColor(Color::black().withAlpha(0.4));
  backButton_ = Button::make();
  backButton_->setImage(Image::named("pl-video-player-back"));
  backButton_->setContentEdgeInsets({3, 5, 3, 5});
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::system(17));
  titleLabel_->setTextColor(Color::white());
  titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  albumsButton_ = borderedButton();
  setWhiteTitle(*albumsButton_, "全部视频");
  // Stays hidden until updateFullScreenState finds both full screen and a non-empty episode list.
  albumsButton_->setHidden(true);
  closeButton_ = Button::make();
  closeButton_->setImage(Image::named("pl-video-player-close"));

  albumsView_ = std::make_shared<View>();
  albumsView_->setBackgroundColor(Color::black().withAlpha(0.9));
  albumsView_->setClipsToBounds(true);
  albumsView_->setHidden(true);
  albumsLabel_ = std::make_shared<Label>("全部视频");
  albumsLabel_->setFont(Font::system(15));
  albumsLabel_->setTextColor(Color::white(0.8));
  albumsLabel_->setTextAlignment(platform::TextAlignment::Center);
  albumsTableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
  albumsTableView_->setTableFooterView(std::make_shared<View>());
  albumsTableView_->setBackgroundColor(Color::clear());
  albumsTableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  albumsTableView_->registerCellClass<DUDurodiAlbumCell>(DUDurodiAlbumCell::reuseIdentifier());

  bottomView_ = std::make_shared<View>();
  bottomView_->setBackgroundColor(Color::black().withAlpha(0.4));
  bottomView_->setClipsToBounds(true);
  playButton_ = Button::make();
  playButton_->setImage(Image::named("pl-video-player-play"));
  currentTimeLabel_ = timeLabel();
  playSlider_ = std::make_shared<platform::Slider>();
  playSlider_->setMinimumValue(0);
  // The slider works in fractions, so a position must be divided by the duration before it is set:
  // 30 seconds of 120 is 0.25.
  playSlider_->setMaximumValue(1);
  playSlider_->setMinimumTrackTintColor(yq_themeColor());
  playSlider_->setMaximumTrackTintColor(Color::white());
  playSlider_->setThumbImage(Image::named("pl-video-player-point"));
  durationLabel_ = timeLabel();
  sourceButton_ = borderedButton();
  sourceButton_->setImage(Image::named("pl-video-player-source-up"));
  sourceButton_->setImage(Image::named("pl-video-player-source-down"),
                          platform::ControlStateSelected);
  sourceButton_->setHidden(true);
  fullScreenButton_ = Button::make();
  fullScreenButton_->setImage(Image::named("pl-video-player-fullscreen"));
  // Names a person (or the driver) finds them by: the overlay itself brings faded bars back.
  setName("video-overlay");
  for (const auto& [view, name] : std::vector<std::pair<std::shared_ptr<View>, const char*>>{
           {playSlider_, "video-slider"},
           {playButton_, "video-play"},
           {fullScreenButton_, "video-full-screen"},
           {backButton_, "video-back"},
           {closeButton_, "video-close"},
           {sourceButton_, "video-definition"},
           {albumsButton_, "video-episodes"}}) {
    view->setName(name);
  }

  addSubview(topView_);
  topView_->addSubview(backButton_);
  topView_->addSubview(titleLabel_);
  topView_->addSubview(albumsButton_);
  // A child of the whole view and not of the top bar, so it stays visible when the top bar is
  // hidden or faded.
  addSubview(closeButton_);
  addSubview(albumsView_);
  albumsView_->addSubview(albumsLabel_);
  albumsView_->addSubview(albumsTableView_);
  addSubview(bottomView_);
  for (const auto& view :
       std::vector<std::shared_ptr<View>>{playButton_, currentTimeLabel_, playSlider_,
                                          durationLabel_, sourceButton_, fullScreenButton_}) {
    bottomView_->addSubview(view);
  }
}

void DUDurodiPlayerLayerView::setUp() {
  auto self = std::static_pointer_cast<DUDurodiPlayerLayerView>(shared_from_this());
  // The aliasing constructor yields a pointer to the data source part of this view that shares the
  // view's own reference count.
  albumsTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  albumsTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  makeLayout();
}

// The bottom bar is one chain from left to right: play button, current time, slider, duration,
// then the button that updateFullScreenState places. The slider has no width of its own and takes
// what the others leave, so a break anywhere in the chain changes its length.
void DUDurodiPlayerLayerView::makeLayout() {
  auto self = shared_from_this();
  auto top = topView_;
  auto bottom = bottomView_;
  topView_->makeConstraints([](ConstraintMaker& make) {
    make.top().left().right().equalTo(0);
    make.height().equalTo(kBarHeight);
  });
  backButton_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(5);
    make.centerY().equalTo(0);
    make.width().equalTo(34);
  });
  titleLabel_->makeConstraints([self, top](ConstraintMaker& make) {
    // Equal insets from the whole view's edges keep the title centred on the picture, whatever
    // buttons stand beside it.
    make.left().equalTo(self->leftAnchor()).offset(50);
    make.right().equalTo(self->rightAnchor()).offset(-50);
    make.centerY().equalTo(top->centerYAnchor());
  });
  closeButton_->makeConstraints([top](ConstraintMaker& make) {
    make.centerY().equalTo(top->centerYAnchor());
    make.right().equalTo(-18);
  });
  albumsButton_->makeConstraints([](ConstraintMaker& make) {
    make.centerY().equalTo(0);
    make.right().equalTo(-22);
    make.size().equalTo(platform::Size{71, 31});
  });
  bottomView_->makeConstraints([](ConstraintMaker& make) {
    make.left().right().bottom().equalTo(0);
    make.height().equalTo(kBarHeight);
  });
  playButton_->makeConstraints([bottom](ConstraintMaker& make) {
    make.left().equalTo(0);
    make.centerY().equalTo(0);
    make.width().equalTo(54);
    make.height().equalTo(bottom->heightAnchor());
  });
  currentTimeLabel_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(64);
    make.centerY().equalTo(0);
  });
  auto current = currentTimeLabel_;
  playSlider_->makeConstraints([current](ConstraintMaker& make) {
    make.left().equalTo(current->rightAnchor()).offset(5);
    make.centerY().equalTo(0);
  });
  auto slider = playSlider_;
  durationLabel_->makeConstraints([slider](ConstraintMaker& make) {
    make.left().equalTo(slider->rightAnchor()).offset(5);
    make.centerY().equalTo(0);
  });
  albumsView_->makeConstraints([self, this](ConstraintMaker& make) {
    make.top().bottom().equalTo(0);
    // Kept so the panel can slide: at offset 0 its left edge meets the view's right edge, just out
    // of sight, and at -306 the panel is fully in view.
    albumsLeft_ = make.left().equalTo(self->rightAnchor()).handle();
    make.width().equalTo(kAlbumsWidth);
  });
  albumsLabel_->makeConstraints([](ConstraintMaker& make) {
    make.top().equalTo(15);
    make.left().right().equalTo(0);
  });
  auto label = albumsLabel_;
  albumsTableView_->makeConstraints([label](ConstraintMaker& make) {
    make.top().equalTo(label->bottomAnchor()).offset(17);
    make.left().right().bottom().equalTo(0);
  });
  // Closes the bottom bar's chain for the initial mode, which has no constraints for its
  // right-hand buttons yet.
  updateFullScreenState();
}

// Swaps the bottom bar's last button: the full screen button in the small player, the definition
// button in full screen. The episodes button needs full screen and at least one episode.
void DUDurodiPlayerLayerView::updateFullScreenState() {
  fullScreenButton_->setHidden(fullSecreen_);
  sourceButton_->setHidden(!fullSecreen_);
  albumsButton_->setHidden(!fullSecreen_ || albums_.empty());
  auto duration = durationLabel_;
  // Only the shown right-hand button joins the bottom bar's chain.
  const auto place = [duration](const std::shared_ptr<Button>& button, bool shown, double gap,
                                double right, platform::Size size) {
    // Remade and not added to, so a button that is no longer shown loses its link to the duration
    // label. Otherwise both buttons would pull on the slider's right end.
    button->remakeConstraints([&](ConstraintMaker& make) {
      if (shown) make.left().equalTo(duration->rightAnchor()).offset(gap);
      make.right().equalTo(right);
      make.centerY().equalTo(0);
      // The hidden button shrinks to nothing and keeps only its right and centre constraints.
      make.size().equalTo(shown ? size : platform::Size{0, 0});
    });
  };
  place(fullScreenButton_, !fullSecreen_, 10, -15, {34, 34});
  place(sourceButton_, fullSecreen_, 15, -20, {64, 31});
  setNeedsLayout();
  // Laid out at once, so frames read later, as setupSourceView does with the definition button's,
  // already fit the new mode.
  layoutIfNeeded();
}

void DUDurodiPlayerLayerView::setFullSecreen(bool fullScreen) {
  if (fullScreen == fullSecreen_) return;
  fullSecreen_ = fullScreen;
  updateFullScreenState();
  // Hiding is separate from fading: setHideTopView changes only the alpha, so the bar is seen only
  // when it is neither hidden here nor faded there.
  topView_->setHidden(!fullScreen);
}

void DUDurodiPlayerLayerView::setPlaying(bool playing) {
  // Records the state and swaps the picture only; it does not start or pause playback.
  playing_ = playing;
  playButton_->setImage(Image::named(playing ? "pl-video-player-pause" : "pl-video-player-play"));
}

void DUDurodiPlayerLayerView::setHideTopView(bool hide) {
  // A repeated value returns here, so calling this often does not restart the fade.
  if (hide == hideTopView_) return;
  hideTopView_ = hide;
  animateTopView();
}

void DUDurodiPlayerLayerView::setHideBottomView(bool hide) {
  if (hide == hideBottomView_) return;
  hideBottomView_ = hide;
  animateBottomView();
}

void DUDurodiPlayerLayerView::animateTopView() {
  const double alpha = hideTopView_ ? 0 : 1;
  auto views =
      std::vector<std::shared_ptr<View>>{topView_, backButton_, titleLabel_, albumsButton_};
  // The block holds its own pointers and alpha instead of this, so it does not depend on the
  // overlay outliving the fade. The close button is not among the views and stays visible.
  View::animate(kBarFade, [views, alpha] {
    for (const auto& view : views) view->setAlpha(alpha);
  });
}

void DUDurodiPlayerLayerView::animateBottomView() {
  const double alpha = hideBottomView_ ? 0 : 1;
  auto bottom = bottomView_;
  View::animate(kBarFade, [bottom, alpha] { bottom->setAlpha(alpha); });
}

void DUDurodiPlayerLayerView::setSources(const std::vector<DUDurodiVideoModel>& sources) {
  // An equal list changes nothing. A different one keeps the current index, which
  // updateSourceButton then checks against the new size.
  if (sources == sources_) return;
  sources_ = sources;
  updateSourceButton();
}

void DUDurodiPlayerLayerView::setCurrentSourceIndex(long index) {
  // Stored unchecked while there are no sources, so the index may be set before the list; it is
  // checked once the list arrives.
  currentSourceIndex_ = index;
  updateSourceButton();
}

void DUDurodiPlayerLayerView::updateSourceButton() {
  if (sources_.empty()) return;
  // An index outside the list falls back to the first source: 3 with two sources becomes 0.
  if (currentSourceIndex_ < 0 || currentSourceIndex_ >= static_cast<long>(sources_.size())) {
    currentSourceIndex_ = 0;
  }
  const auto& title = sources_[static_cast<std::size_t>(currentSourceIndex_)].type;
  setWhiteTitle(*sourceButton_, title);
  sourceButton_->setTitleEdgeInsets({0, -20, 0, 0});
  const double titleWidth = platform::TextMetrics::width(title.value_or(""), Font::system(15));
  // The picture is moved past the measured title, so a title 30 wide gives a left inset of 45. The
  // inset must be worked out again whenever the title changes.
  sourceButton_->setImageEdgeInsets({0, titleWidth + 15, 0, 0});
}

void DUDurodiPlayerLayerView::setShowSourceView(bool show) {
  if (show == showSourceView_) return;
  showSourceView_ = show;
  animateSourceView();
}

// Rebuilds the rows on every call, so they match the current sources and button size. The
// container itself is made once and reused.
void DUDurodiPlayerLayerView::setupSourceView() {
  if (!sourceView_) {
    sourceView_ = std::make_shared<View>();
    sourceView_->setBackgroundColor(Color::black().withAlpha(0.6));
    sourceView_->setClipsToBounds(true);
    addSubview(sourceView_);
  }
  const auto button = sourceButton_->frame();
  const auto bar = bottomView_->frame();
  // The button's frame is relative to the bottom bar, so the bar's origin is added. The list
  // starts with no height at the bar's top edge: with the bar at y 331 and a button 64 wide, it is
  // 64 by 0 at y 331.
  sourceView_->setFrame({button.minX() + bar.minX(), bar.minY(), button.width(), 0});
  // Loops over a copy, because removing a row changes the container's own list of subviews.
  for (const auto& row : std::vector<std::shared_ptr<View>>(sourceView_->subviews())) {
    row->removeFromSuperview();
  }
  const auto count = sources_.size();
  // The overlay owns the list, the list its rows, and the rows these actions. A strong pointer
  // here would close that ring and keep the overlay alive for good.
  std::weak_ptr<DUDurodiPlayerLayerView> weak =
      std::static_pointer_cast<DUDurodiPlayerLayerView>(shared_from_this());
  for (std::size_t i = 0; i < count; ++i) {
    auto row = Button::make();
    // The tag is the row's index in the sources, which changeBitRateAction reads back.
    row->setTag(static_cast<int>(i));
    setWhiteTitle(*row, sources_[i].type);
    // Rows are stacked from the bottom up, so the first source lies nearest the bar. With three
    // sources and a height of 31, index 0 is at y 62 and index 2 at y 0.
    row->setFrame(
        {0, static_cast<double>(count - 1 - i) * button.height(), button.width(), button.height()});
    row->addTarget(
        [weak](platform::Control& sender) {
          if (auto self = weak.lock()) self->changeBitRateAction(sender);
        },
        platform::ControlEventTouchUpInside);
    sourceView_->addSubview(row);
  }
}

void DUDurodiPlayerLayerView::animateSourceView() {
  if (sources_.empty()) return;
  setupSourceView();
  const double rise = static_cast<double>(sources_.size()) * sourceButton_->frame().height();
  auto list = sourceView_;
  sourceButton_->setSelected(showSourceView_);
  if (showSourceView_) {
    View::animate(kListMove, [list, rise] {
      auto frame = list->frame();
      // Moving up by the same amount as the height grows keeps the lower edge on the bar: three
      // rows of 31 turn y 331 and height 0 into y 238 and height 93.
      list->setFrame({frame.minX(), frame.minY() - rise, frame.width(), rise});
    });
  } else {
    View::animate(kListMove, [list, rise] {
      auto frame = list->frame();
      list->setFrame({frame.minX(), frame.minY() + rise, frame.width(), frame.height()});
    });
  }
}

void DUDurodiPlayerLayerView::changeBitRateAction(platform::Control& row) {
  const long tag = row.tag();
  // The sources may have been replaced since the row was made, so its tag is checked against the
  // present list.
  if (tag < 0 || tag >= static_cast<long>(sources_.size())) return;
  // A copy, since the callback may call setSources and so replace the vector a reference would
  // point into.
  const auto source = sources_[static_cast<std::size_t>(tag)];
  if (didSelectedSource_) didSelectedSource_(source);
  // Runs after the callback, so the callback still sees the previous index.
  setCurrentSourceIndex(tag);
  setShowSourceView(false);
}

void DUDurodiPlayerLayerView::setAlbums(const DUDurodiAlbumsList& albums) {
  if (albums == albums_) return;
  albums_ = albums;
  albumsLabel_->setText("全部视频（" + std::to_string(albums_.size()) + "）");
}

// Slides the episode panel in or out. Opening also fades both bars and closes the definition list;
// closing does not bring the bars back, which is left to the caller.
void DUDurodiPlayerLayerView::setShowAlbumsView(bool show) {
  showAlbumsView_ = show;
  const double width = frame().width();
  const double height = frame().height();
  auto panel = albumsView_;
  auto left = albumsLeft_;
  if (show) {
    albumsView_->setHidden(false);
    setHideTopView(true);
    setHideBottomView(true);
    setShowSourceView(false);
    // Sets the starting place just beyond the right edge by hand, so the slide begins there
    // whatever frame the hidden panel had.
    albumsView_->setFrame({width, 0, kAlbumsWidth, height});
    // Picks up the episodes and the current index set since the last opening.
    albumsTableView_->reloadData();
    auto table = albumsTableView_;
    View::animate(
        kListMove,
        [panel, left, width, height] {
          // The constraint and the frame move together: the frame gives the animation its end, and
          // the offset keeps the next layout pass from putting the panel back. In a view 667 wide
          // the panel ends at x 361.
          left->setOffset(-kAlbumsWidth);
          panel->setFrame({width - kAlbumsWidth, 0, kAlbumsWidth, height});
        },
        [panel, table](bool) {
          panel->setNeedsLayout();
          table->becomeFirstResponder();
        });
  } else {
    auto table = albumsTableView_;
    View::animate(
        kListMove,
        [panel, left, width] {
          left->setOffset(0);
          auto frame = panel->frame();
          panel->setFrame({width, frame.minY(), frame.width(), frame.height()});
        },
        [panel, table](bool) {
          // Hidden only after the slide, as hiding it earlier would cut the movement off.
          panel->setHidden(true);
          table->resignFirstResponder();
        });
  }
}

int DUDurodiPlayerLayerView::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(albums_.size());
}

platform::TableViewCellPtr DUDurodiPlayerLayerView::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  // The cast relies on the constructor having registered DUDurodiAlbumCell under this same
  // identifier.
  auto cell = std::static_pointer_cast<DUDurodiAlbumCell>(
      table.dequeueReusableCell(DUDurodiAlbumCell::reuseIdentifier(), path));
  cell->setAlbum(albums_.at(static_cast<std::size_t>(path.row())));
  cell->setIndex(path.row());
  // Set on every use in both directions, since a reused cell may still carry the mark of another
  // row.
  cell->setIsCurrentAlbum(path.row() == currentAlbumIndex_);
  return cell;
}

std::optional<double> DUDurodiPlayerLayerView::heightForRowAtIndexPath(platform::TableView&,
                                                                       const platform::IndexPath&) {
  return DUDurodiAlbumCell::kRowHeight;
}

void DUDurodiPlayerLayerView::didSelectRowAtIndexPath(platform::TableView&,
                                                      const platform::IndexPath& path) {
  if (path.row() < 0 || path.row() >= static_cast<int>(albums_.size())) return;
  // Only reports the episode. The current index and the panel stay as they are until the owner
  // changes them.
  if (didSelectedAlbum_) didSelectedAlbum_(albums_[static_cast<std::size_t>(path.row())]);
}
