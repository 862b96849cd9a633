#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "player/YQMusicPlayerMusicListViewDelegate.h"

namespace platform {
class Button;
class Control;
class Label;
class Window;
}  // namespace platform

class YQPlayerModel;

// The audio screen's list of all its audios: a sheet that slides up from the bottom of the
// screen over a dimmed background in its own alert-level window. Tapping a row tells the
// delegate; the sheet stays up.
class YQMusicPlayerMusicListView : public platform::View,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
 public:
  static constexpr double kSlideDuration = 0.3;
  static constexpr double kRowHeight = 44;

  static std::shared_ptr<YQMusicPlayerMusicListView> initWithDelegate(
      std::weak_ptr<YQMusicPlayerMusicListViewDelegate> delegate);
  YQMusicPlayerMusicListView();
  ~YQMusicPlayerMusicListView() override;

  const std::vector<std::shared_ptr<YQPlayerModel>>& musics() const { return musics_; }
  void setMusics(std::vector<std::shared_ptr<YQPlayerModel>> musics) {
    musics_ = std::move(musics);
  }
  long currentIndex() const { return currentIndex_; }
  void setCurrentIndex(long index) { currentIndex_ = index; }

  // 424 on a screen 375 points wide or wider, 324 on a narrower one.
  static double selfHeight();

  void reloadData();
  void show();
  void dismiss();
  void closeAction(platform::Control& sender);

  // The sheet's own window while it is shown.
  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  void updateConstraints() override;
  std::string className() const override { return "YQMusicPlayerMusicListView"; }

 private:
  void setUp();

  std::weak_ptr<YQMusicPlayerMusicListViewDelegate> delegate_;
  std::vector<std::shared_ptr<YQPlayerModel>> musics_;
  long currentIndex_ = 0;
  // The application keeps a shown window and the window the sheet; the sheet only refers to
  // it, so a sheet whose screen has gone is not kept alive by its own window.
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> bottomView_;
  std::shared_ptr<platform::Button> closeButton_;
};
