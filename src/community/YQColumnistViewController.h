/*
 * Declares the screen that holds both lists as child controllers and shows one at a time.
 * viewDidLoad makes the lists, and a chosen segment becomes an index into viewControllers_, whose
 * entry showController puts on screen. Layout then sets the insets of the current list.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"

class YQColumnistArticleListViewController;
class YQColumnistAuthorListViewController;
class YQSegmentControl;
class YQWriteRecordNavView;

// The columnists' articles ("文章") and the columnists themselves ("作家"), two lists made once
// and switched by a segment control in the navigation bar. A columnist may compose from here.
class YQColumnistViewController : public platform::ViewController {
 public:
  YQColumnistViewController();
  ~YQColumnistViewController() override;

  const std::shared_ptr<YQSegmentControl>& segmentedControl();
  // Made at the first call; only viewDidLoad decides whether it goes into the bar.
  const std::shared_ptr<platform::BarButtonItem>& writeItem();
  // Null until writeAction first runs.
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView() const { return writeRecordView_; }
  const std::vector<std::shared_ptr<platform::ViewController>>& viewControllers() const {
    return viewControllers_;
  }
  const std::shared_ptr<platform::ViewController>& currentController() const {
    return currentController_;
  }
  // Null before viewDidLoad, like authorVC.
  const std::shared_ptr<YQColumnistArticleListViewController>& articleVC() const {
    return articleVC_;
  }
  const std::shared_ptr<YQColumnistAuthorListViewController>& authorVC() const { return authorVC_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void showController(const std::shared_ptr<platform::ViewController>& controller);
  void writeAction();

 private:
  std::shared_ptr<YQColumnistViewController> self();

  std::shared_ptr<YQSegmentControl> segmentedControl_;
  std::shared_ptr<platform::BarButtonItem> writeItem_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
  // The order must match the segment titles: 0 is the articles, 1 the authors.
  std::vector<std::shared_ptr<platform::ViewController>> viewControllers_;
  std::shared_ptr<platform::ViewController> currentController_;
  // The same two objects as in viewControllers_, kept under their own types.
  std::shared_ptr<YQColumnistArticleListViewController> articleVC_;
  std::shared_ptr<YQColumnistAuthorListViewController> authorVC_;
};
