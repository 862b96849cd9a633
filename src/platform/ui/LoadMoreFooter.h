#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class Label;

// The load-more footer of a list: placed in a scroll view (addSubview), it sits under the
// content (the bottom inset grows by its height). When a person's drag brings it fully into
// view it starts refreshing and runs its action once; the screen ends that with
// endRefreshing(), or with endRefreshingWithNoMoreData() when the list is complete (then it
// shows so and never fires until resetNoMoreData()). Disabled or hidden, it does not fire.
class LoadMoreFooter : public Control, public ScrollViewAddOn {
 public:
  enum class State { Idle, Refreshing, NoMoreData };
  static constexpr double kHeight = 44;

  explicit LoadMoreFooter(std::function<void()> action = nullptr);
  static std::shared_ptr<LoadMoreFooter> make(std::function<void()> action) {
    return std::make_shared<LoadMoreFooter>(std::move(action));
  }

  State state() const { return state_; }
  bool isRefreshing() const { return state_ == State::Refreshing; }
  void setRefreshingAction(std::function<void()> action) {
    action_ = std::move(action);
    ScreenChanges::mark();
  }
  // In code: starts refreshing and runs the action.
  void beginRefreshing();
  void endRefreshing();
  void endRefreshingWithNoMoreData();
  void resetNoMoreData();
  void setTitle(const std::string& title, State state);
  const std::shared_ptr<Label>& stateLabel() const { return label_; }

  void scrollViewDidScroll(ScrollView& scrollView) override;
  void scrollViewDidEndDragging(ScrollView& scrollView, bool) override;
  void placeInScrollView(ScrollView& scrollView) override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  void didMoveToSuperview() override { followSuperview(*this); }
  void didJoin(ScrollView& scrollView) override { reserveInset(scrollView, !isHidden()); }
  void willLeave(ScrollView& scrollView) override { reserveInset(scrollView, false); }
  void hiddenDidChange() override;

 private:
  void setState(State state);
  void reserveInset(ScrollView& scrollView, bool reserve);
  void checkTrigger(ScrollView& scrollView, bool duringDrag);

  State state_ = State::Idle;
  std::function<void()> action_;
  std::map<State, std::string> titles_;
  std::shared_ptr<Label> label_;
  double insetAdded_ = 0;
};

}  // namespace platform
