#pragma once

#include <optional>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

namespace platform {

// Pull-to-refresh: placed in a scroll view (addSubview), it sits above the content. A person's
// drag that pulls the content down past kTriggerDistance starts refreshing: the control stays
// shown (the top inset grows by its height) and sends its value-changed event once. The screen
// ends it with endRefreshing(). Removed from its scroll view it gives the inset back; put back,
// it works again.
class RefreshControl : public Control, public ScrollViewAddOn {
 public:
  static constexpr double kHeight = 60;
  static constexpr double kTriggerDistance = 60;

  RefreshControl();

  bool isRefreshing() const { return refreshing_; }
  // In code: shows the control as refreshing without sending the event.
  void beginRefreshing();
  void endRefreshing();
  const std::optional<AttributedString>& attributedTitle() const { return title_; }
  void setAttributedTitle(std::optional<AttributedString> title) {
    title_ = std::move(title);
    ScreenChanges::mark();
  }

  void scrollViewDidScroll(ScrollView& scrollView) override;
  void placeInScrollView(ScrollView& scrollView) override;
  std::vector<std::string> shownTexts() const override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  void didMoveToSuperview() override { followSuperview(*this); }
  void didJoin(ScrollView& scrollView) override;
  void willLeave(ScrollView& scrollView) override { setShown(scrollView, false); }

 private:
  void setShown(ScrollView& scrollView, bool shown);

  bool refreshing_ = false;
  double insetAdded_ = 0;
  std::optional<AttributedString> title_;
};

}  // namespace platform
