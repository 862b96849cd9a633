/*
 * Declares a sheet whose action row is worked out from seven flags and whose actions are handed
 * back to the screen as callbacks. Each flag setter goes through setFlag(), which rebuilds the row
 * only on a change. The screen sets the share fields, flags and handlers, then calls show(); a tap
 * runs at most one handler and closes the sheet.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "share/YQShareBaseView.h"

namespace platform {
class Control;
class ScrollView;
}  // namespace platform

class YQShareIconView;

// The content detail screens' "more" sheet: a row of share targets and a row of actions on the
// content (offline, favourite, visibility, delete), each in its current state. An action only
// calls the screen's handler, once.
class YQShareContentView : public YQShareBaseView {
 public:
  using Handler = std::function<void()>;
  // The sum of the parts in updateConstraints(): 120 + 0.5 + 9 + 120 + 44. Change it with them,
  // since both slides move the sheet by this much.
  static constexpr double kHeight = 293.5;

  explicit YQShareContentView(const std::shared_ptr<platform::ViewController>& presentedController);
  ~YQShareContentView() override;

  // A changed flag rebuilds the action row at once, also while shown.
  void setIsCanOffline(bool value) { setFlag(isCanOffline_, value); }
  // Seen only while isCanOffline is true; otherwise the row has no offline entry.
  void setIsOfflined(bool value) { setFlag(isOfflined_, value); }
  void setIsFavorited(bool value) { setFlag(isFavorited_, value); }
  // Opens the visibility and delete entries, each of which needs a second condition too.
  void setIsCurrentUser(bool value) { setFlag(isCurrentUser_, value); }
  // True removes the visibility entry even on the user's own content.
  void setIsColumnist(bool value) { setFlag(isColumnist_, value); }
  void setIsReadClubVisible(bool value) { setFlag(isReadClubVisible_, value); }
  // Has no visible effect unless isCurrentUser is true as well.
  void setIsCanDelete(bool value) { setFlag(isCanDelete_, value); }
  bool isCanOffline() const { return isCanOffline_; }
  bool isOfflined() const { return isOfflined_; }
  bool isFavorited() const { return isFavorited_; }
  bool isCurrentUser() const { return isCurrentUser_; }
  bool isColumnist() const { return isColumnist_; }
  bool isReadClubVisible() const { return isReadClubVisible_; }
  bool isCanDelete() const { return isCanDelete_; }

  // Each runs once, then is cleared: the screen sets them again before each show.
  void setDidOfflineHandler(Handler handler) { didOfflineHandler_ = std::move(handler); }
  // Called for "收藏" and "已收藏" alike. An empty handler is allowed: the tap then only closes the
  // sheet.
  void setDidFavoriteHandler(Handler handler) { didFavoriteHandler_ = std::move(handler); }
  void setDidVisibleHandler(Handler handler) { didVisibleHandler_ = std::move(handler); }
  void setDidDeleteHandler(Handler handler) { didDeleteHandler_ = std::move(handler); }

  static std::vector<YQShareIconEntry> allTopIcons();
  // Computed afresh from the flags on each call.
  std::vector<YQShareIconEntry> allBottomIcons() const;
  void setupTopIcons();
  void setupBottomIcons();
  void show() override;
  void updateConstraints() override;
  void dismiss() override;
  void topIconAction(platform::Control& sender);
  // Reads only the sender's tag, which must be an index into the row as last laid out.
  void bottomIconAction(platform::Control& sender);

  const std::shared_ptr<platform::ScrollView>& topScrollView() const { return topScrollView_; }
  const std::shared_ptr<platform::ScrollView>& bottomScrollView() const {
    return bottomScrollView_;
  }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  // Replaced whenever the row is rebuilt, so do not keep an icon from it across a setup call.
  const std::vector<std::shared_ptr<YQShareIconView>>& topIconViews() const {
    return topIconViews_;
  }
  const std::vector<std::shared_ptr<YQShareIconView>>& bottomIconViews() const {
    return bottomIconViews_;
  }

 private:
  bool constraintsMade_ = false;
  // `flag` must be one of this sheet's own flags, as the row is rebuilt from those.
  void setFlag(bool& flag, bool value);
  void layoutRow(const std::shared_ptr<platform::ScrollView>& scrollView,
                 std::vector<std::shared_ptr<YQShareIconView>>& views,
                 std::vector<YQShareIconEntry>& laidOut, std::vector<YQShareIconEntry> entries,
                 void (YQShareContentView::*action)(platform::Control&));

  bool isCanOffline_ = false;
  bool isOfflined_ = false;
  bool isFavorited_ = false;
  bool isCurrentUser_ = false;
  bool isColumnist_ = false;
  bool isReadClubVisible_ = false;
  bool isCanDelete_ = false;
  // A handler that was not tapped stays set for the next show.
  Handler didOfflineHandler_;
  Handler didFavoriteHandler_;
  Handler didVisibleHandler_;
  Handler didDeleteHandler_;
  std::shared_ptr<platform::ScrollView> topScrollView_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::ScrollView> bottomScrollView_;
  std::vector<std::shared_ptr<YQShareIconView>> topIconViews_;
  std::vector<std::shared_ptr<YQShareIconView>> bottomIconViews_;
  // What the rows show now, index for index with the icon views, so a tap acts on the caption the
  // user saw.
  std::vector<YQShareIconEntry> topIcons_;
  std::vector<YQShareIconEntry> bottomIcons_;
};
