#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace platform {
class Button;
class Control;
class ImageView;
}  // namespace platform

// The first screen of a new build: four picture pages side by side; the last one carries the
// button that leaves for the screen a normal launch shows.
class YQLanuchGuideViewController : public platform::ViewController,
                                    public platform::ScrollViewDelegate {
 public:
  static constexpr int kPageCount = 4;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setupViews();
  void doneAction(platform::Control& sender);
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

  const std::shared_ptr<platform::ScrollView>& scrollView();
  const std::shared_ptr<platform::Button>& doneButton();
  const std::vector<std::shared_ptr<platform::ImageView>>& pageViews();
  // Width and height of the pages side by side.
  platform::Size contentSize() const {
    return scrollView_ ? scrollView_->contentSize() : platform::Size{};
  }

 private:
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::Button> doneButton_;
  std::vector<std::shared_ptr<platform::ImageView>> pageViews_;
};
