#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform {

class PageViewController;

enum class PageNavigationDirection { Forward, Reverse };

// Gives the page before or after a page; nothing at the ends.
class PageViewControllerDataSource {
 public:
  virtual ~PageViewControllerDataSource() = default;
  virtual ViewControllerPtr viewControllerBefore(PageViewController&, const ViewControllerPtr&) = 0;
  virtual ViewControllerPtr viewControllerAfter(PageViewController&, const ViewControllerPtr&) = 0;
};

// Told about the pages the user turns (not about setViewControllers).
class PageViewControllerDelegate {
 public:
  virtual ~PageViewControllerDelegate() = default;
  virtual void willTransitionTo(PageViewController&, const std::vector<ViewControllerPtr>&) {}
  virtual void didFinishAnimating(PageViewController&, bool /*finished*/,
                                  const std::vector<ViewControllerPtr>& /*previous*/,
                                  bool /*completed*/) {}
};

// Pages side by side that turn with a horizontal scroll: one page is shown; the user's swipe
// asks the data source for the next or previous one. Without a data source nothing swipes.
class PageViewController : public ViewController {
 public:
  using Completion = std::function<void(bool finished)>;

  void setDataSource(const std::shared_ptr<PageViewControllerDataSource>& source) {
    source_ = source;
  }
  std::shared_ptr<PageViewControllerDataSource> dataSource() const { return source_.lock(); }
  void setDelegate(const std::shared_ptr<PageViewControllerDelegate>& delegate) {
    delegate_ = delegate;
  }
  std::shared_ptr<PageViewControllerDelegate> delegate() const { return delegate_.lock(); }

  const std::vector<ViewControllerPtr>& viewControllers() const { return children(); }
  // Shows `screens` (the first is the page); animated, the did-calls and the completion come
  // kTransitionDuration later.
  void setViewControllers(const std::vector<ViewControllerPtr>& screens,
                          PageNavigationDirection direction, bool animated,
                          Completion completion = nullptr);
  // The user's swipe: Forward turns to the page after, Reverse to the one before. False when
  // there is no such page or no data source.
  bool swipe(PageNavigationDirection direction);

  void loadView() override;
  void viewDidLayoutSubviews() override;
  std::vector<ViewControllerPtr> childrenForAppearance() const override;
  bool managesChildAppearance() const override { return true; }
  ViewControllerPtr visibleScreen() override;

 private:
  void show(const std::vector<ViewControllerPtr>& screens, bool animated,
            std::function<void()> finished);

  std::weak_ptr<PageViewControllerDataSource> source_;
  std::weak_ptr<PageViewControllerDelegate> delegate_;
};

}  // namespace platform
