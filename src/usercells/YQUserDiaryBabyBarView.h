#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

class YQBabyModel;
class YQUserDiaryBabyView;
namespace platform {
class Control;
class ScrollView;
}  // namespace platform

// The strip above a list of records that chooses all children or one: a sideways scrolling row
// of round entries, first the all entry, then one per child. It only reports the choice; the
// host filters or reloads its list.
class YQUserDiaryBabyBarView : public platform::View {
 public:
  // The all entry's identity: never a child's index.
  static constexpr int kAllIndex = -1;

  // Articles: the all entry reads "全部文章", else "全部日记".
  explicit YQUserDiaryBabyBarView(bool isColuminst = false);

  // Called with the tapped child's index in the list last given to updateWithBabies, after
  // the highlight moved to it; without it a child's tap does nothing.
  std::function<void(int)> selectedAt;
  // Called when the all entry is tapped; the highlight then moves to it.
  std::function<void()> selectedAll;

  // Rebuilds every entry (none for no children) and highlights the all entry, reporting nothing.
  void updateWithBabies(const std::vector<std::shared_ptr<YQBabyModel>>& babies);
  int selectedIndex() const { return selectedIndex_; }
  // Moves the highlight (a child's index or kAllIndex) without reporting.
  void setSelectedIndex(int index);

  bool isColuminst() const { return isColuminst_; }
  void setIsColuminst(bool isColuminst) { isColuminst_ = isColuminst; }
  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<YQUserDiaryBabyView>>& babyViews() const { return babyViews_; }

 private:
  void babyAction(platform::Control& sender);
  void allBabyAction();
  void updateHighlightedBaby();

  bool isColuminst_;
  int selectedIndex_ = 0;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::vector<std::shared_ptr<YQUserDiaryBabyView>> babyViews_;
};
