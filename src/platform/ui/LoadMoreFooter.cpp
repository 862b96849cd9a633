/*
 * Tracks a list's loading state and starts a load when scrolling passes far enough beyond the
 * content. Scroll callbacks go through checkTrigger to beginRefreshing, which runs the action; no
 * further load starts until the caller ends that one. State changes go through setState, which
 * keeps the label's text in step.
 */
#include "platform/ui/LoadMoreFooter.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Label.h"

namespace platform {

LoadMoreFooter::LoadMoreFooter(std::function<void()> action)
    : action_(std::move(action)), label_(std::make_shared<Label>()) {
  titles_ = {{State::Idle, "上拉加载更多"},
             {State::Refreshing, "正在加载..."},
             {State::NoMoreData, "没有更多了"}};
  label_->setFont(Font::system(14));
  label_->setTextColor(Color::white(0.4));
  label_->setTextAlignment(TextAlignment::Center);
  addSubview(label_);
  // titles_ must be filled before this, because setState takes the label's text from it.
  setState(State::Idle);
}

void LoadMoreFooter::setTitle(const std::string& title, State state) {
  ScreenChanges::mark();
  titles_[state] = title;
  if (state == state_) label_->setText(title);
}

void LoadMoreFooter::setState(State state) {
  ScreenChanges::mark();
  state_ = state;
  label_->setText(titles_[state]);
}

void LoadMoreFooter::beginRefreshing() {
  if (state_ == State::Refreshing) return;
  // Keeps the footer alive if a handler drops the last outside reference. The state changes before
  // the handlers run, so a nested call returns at once and an action that finishes immediately can
  // call endRefreshing().
  auto keep = shared_from_this();
  setState(State::Refreshing);
  sendActions(ControlEventValueChanged);
  if (action_) action_();
}

void LoadMoreFooter::endRefreshing() {
  if (state_ == State::Refreshing) setState(State::Idle);
}

void LoadMoreFooter::endRefreshingWithNoMoreData() { setState(State::NoMoreData); }

void LoadMoreFooter::resetNoMoreData() {
  if (state_ == State::NoMoreData) setState(State::Idle);
}

void LoadMoreFooter::hiddenDidChange() {
  if (auto scroll = joinedScrollView()) reserveInset(*scroll, !isHidden());
}

void LoadMoreFooter::reserveInset(ScrollView& scrollView, bool reserve) {
  EdgeInsets inset = scrollView.contentInset();
  // Adds only the difference from what is already reserved: 44 - 0 at first, 44 - 44 on a repeat,
  // 0 - 44 on release. Bottom inset set by others is kept.
  inset.bottom += (reserve ? kHeight : 0) - insetAdded_;
  insetAdded_ = reserve ? kHeight : 0;
  scrollView.setContentInset(inset);
}

void LoadMoreFooter::checkTrigger(ScrollView& scrollView, bool duringDrag) {
  if (state_ != State::Idle || !isEnabled() || isHidden()) return;
  if (duringDrag && !scrollView.isDragging()) return;
  if (scrollView.contentSize().height <= 0) return;
  // The footer's own inset is left out of the obscured area. With content 1000 high, bounds 600
  // and no other inset, it fires from offset 444, where 444 + 600 reaches 1000 + 44.
  double visibleBottom = scrollView.contentOffset().y + scrollView.bounds().height() -
                         (scrollView.adjustedContentInset().bottom - insetAdded_);
  if (visibleBottom >= scrollView.contentSize().height + kHeight) beginRefreshing();
}

void LoadMoreFooter::scrollViewDidScroll(ScrollView& scrollView) { checkTrigger(scrollView, true); }

void LoadMoreFooter::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  checkTrigger(scrollView, false);
}

void LoadMoreFooter::placeInScrollView(ScrollView& scrollView) {
  double width = scrollView.bounds().width();
  setFrame({0, scrollView.contentSize().height, width, kHeight});
  label_->setFrame({0, 0, width, kHeight});
}

void LoadMoreFooter::describe(std::vector<std::string>& facts) const {
  Control::describe(facts);
  if (state_ == State::Refreshing) facts.push_back("refreshing");
  if (state_ == State::NoMoreData) facts.push_back("no-more-data");
}

}  // namespace platform
