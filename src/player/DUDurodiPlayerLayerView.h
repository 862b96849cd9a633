/*
 * Declares the overlay that holds the video player's controls and their display state. The owner
 * obtains it from make(), attaches actions to the controls it reads through the accessors, and
 * feeds it sources, episodes and playing state through the setters. Those setters change only what
 * is shown; playback, rotation and loading are up to the owner. Choices come back through two
 * blocks, and the owner sets the current episode index itself.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlayerView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "player/DUDurodiAlbumsModel.h"
#include "player/DUDurodiVideoModel.h"

// The video player's picture and controls: top bar (back, title, episodes), close button,
// bottom bar (play, times, slider, full screen or definition), the definition list that rises
// over the bottom bar and the episode panel that slides in from the right. It keeps the
// display state and reports chosen definitions and episodes through two callbacks; the video
// player attaches the other controls' actions.
class DUDurodiPlayerLayerView : public platform::PlayerView,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  static constexpr double kBarHeight = 44;
  // Both the panel's width and the distance it slides, so the two cannot drift apart.
  static constexpr double kAlbumsWidth = 306;

  // The way to get a working view. The constructor is public because std::make_shared has to reach
  // it, but it leaves the layout undone.
  static std::shared_ptr<DUDurodiPlayerLayerView> make();
  DUDurodiPlayerLayerView();

  // The controls behind these accessors are made in the constructor and not replaced later, so a
  // caller may keep them. The definition list is the exception and can be null.
  const std::shared_ptr<platform::View>& topView() const { return topView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<platform::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<platform::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<platform::Button>& fullScreenButton() const { return fullScreenButton_; }
  const std::shared_ptr<platform::Slider>& playSlider() const { return playSlider_; }
  const std::shared_ptr<platform::Label>& currentTimeLabel() const { return currentTimeLabel_; }
  const std::shared_ptr<platform::Label>& durationLabel() const { return durationLabel_; }
  const std::shared_ptr<platform::Button>& sourceButton() const { return sourceButton_; }
  const std::shared_ptr<platform::Button>& albumsButton() const { return albumsButton_; }
  // Made on first opening.
  const std::shared_ptr<platform::View>& sourceView() const { return sourceView_; }
  const std::shared_ptr<platform::View>& albumsView() const { return albumsView_; }
  const std::shared_ptr<platform::Label>& albumsLabel() const { return albumsLabel_; }
  const std::shared_ptr<platform::TableView>& albumsTableView() const { return albumsTableView_; }

  bool isFullScreen() const { return fullSecreen_; }
  // Rearranges the controls for the mode; it does not resize or rotate the view itself.
  void setFullSecreen(bool fullScreen);
  bool isPlaying() const { return playing_; }
  void setPlaying(bool playing);
  bool isHideTopView() const { return hideTopView_; }
  // Fades the bar by its alpha and leaves it in the view tree with its layout intact.
  void setHideTopView(bool hide);
  bool isHideBottomView() const { return hideBottomView_; }
  void setHideBottomView(bool hide);
  bool isShowSourceView() const { return showSourceView_; }
  void setShowSourceView(bool show);
  bool isShowAlbumsViwe() const { return showAlbumsView_; }
  void setShowAlbumsView(bool show);

  const std::vector<DUDurodiVideoModel>& sources() const { return sources_; }
  void setSources(const std::vector<DUDurodiVideoModel>& sources);
  long currentSourceIndex() const { return currentSourceIndex_; }
  // Changes the button's title without calling the selection block, so the owner can set it freely
  // without causing a loop.
  void setCurrentSourceIndex(long index);
  // Holds one block; a later call replaces it. It runs before the overlay updates its own index,
  // so currentSourceIndex() still gives the old definition inside it.
  void setDidSelectedSource(std::function<void(const DUDurodiVideoModel&)> block) {
    didSelectedSource_ = std::move(block);
  }
  const DUDurodiAlbumsList& albums() const { return albums_; }
  void setAlbums(const DUDurodiAlbumsList& albums);
  long currentAlbumIndex() const { return currentAlbumIndex_; }
  // A plain store with no redraw: the mark moves when the rows are next made, as on opening the
  // panel.
  void setCurrentAlbumIndex(long index) { currentAlbumIndex_ = index; }
  void setDidSelectedAlbum(std::function<void(const std::shared_ptr<DUDurodiAlbumsModel>&)> block) {
    didSelectedAlbum_ = std::move(block);
  }

  // A definition row was tapped.
  void changeBitRateAction(platform::Control& row);

  // Episode table.
  int numberOfRowsInSection(platform::TableView&, int) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& path) override;

 private:
  // Needs the object to be owned by a shared_ptr already, so make() calls it and the constructor
  // cannot.
  void setUp();
  void makeLayout();
  void updateFullScreenState();
  void updateSourceButton();
  // Reads the definition button's and the bottom bar's frames, so layout must have run before it.
  void setupSourceView();
  void animateSourceView();
  void animateTopView();
  void animateBottomView();

  std::shared_ptr<platform::View> topView_, bottomView_, sourceView_, albumsView_;
  std::shared_ptr<platform::Label> titleLabel_, currentTimeLabel_, durationLabel_, albumsLabel_;
  std::shared_ptr<platform::Button> backButton_, closeButton_, playButton_, fullScreenButton_,
      sourceButton_, albumsButton_;
  std::shared_ptr<platform::Slider> playSlider_;
  std::shared_ptr<platform::TableView> albumsTableView_;
  // The panel's left constraint, set in makeLayout; its offset runs from 0 (out of sight) to
  // -kAlbumsWidth (shown).
  std::shared_ptr<platform::ConstraintDescription> albumsLeft_;

  bool fullSecreen_ = false;
  bool playing_ = false;
  bool hideTopView_ = false;
  bool hideBottomView_ = false;
  bool showSourceView_ = false;
  bool showAlbumsView_ = false;
  std::vector<DUDurodiVideoModel> sources_;
  // An index into sources_, brought into range only while that list is not empty, so check for an
  // empty list before using it.
  long currentSourceIndex_ = 0;
  std::function<void(const DUDurodiVideoModel&)> didSelectedSource_;
  DUDurodiAlbumsList albums_;
  // Only compared with row numbers and never used to index albums_, so a value outside the list,
  // such as -1, simply marks no row.
  long currentAlbumIndex_ = 0;
  std::function<void(const std::shared_ptr<DUDurodiAlbumsModel>&)> didSelectedAlbum_;
};
