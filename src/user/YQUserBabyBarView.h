#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/View.h"

class YQBabyModel;
class YQUserBabyAvatar;
namespace platform {
class Control;
class ScrollView;
}  // namespace platform

// The row of the family's children in the user centre's header: one item per child (the
// current one marked) and, last, the item that adds a child. It only shows and reports taps;
// its host decides what follows.
class YQUserBabyBarView : public platform::View {
 public:
  // Room an item takes in the spacing rule, and the least spacing (the row scrolls then).
  static constexpr double kItemRoom = 75;
  static constexpr double kMinSpacing = 20;
  static constexpr double kItemTop = 12;

  YQUserBabyBarView();
  std::string className() const override { return "YQUserBabyBarView"; }

  // Rebuilds the row from scratch; the marks are left to setSelectedIndex.
  void updateWithBabies(const std::vector<std::shared_ptr<YQBabyModel>>& babies);
  // Marks the child at that index and no other; none (or an index past the children) marks none.
  void setSelectedIndex(std::optional<int> index);
  std::optional<int> selectedIndex() const { return selectedIndex_; }

  std::function<void()> addBaby;
  std::function<void(int)> selectAtIndex;

  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<YQUserBabyAvatar>& addButton() const { return addButton_; }
  // The items in the row, children first, the add item last.
  const std::vector<std::shared_ptr<YQUserBabyAvatar>>& babies() const { return babies_; }
  // The spacing between items for that many items (the add item included).
  static double spacingForItemCount(std::size_t count);
  void updateConstraints() override;

 private:
  void updateSelectedBaby();
  void selectBabyAction(platform::Control& sender);

  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<YQUserBabyAvatar> addButton_;
  std::vector<std::shared_ptr<YQUserBabyAvatar>> babies_;
  std::optional<int> selectedIndex_;
  bool constrained_ = false;
};
