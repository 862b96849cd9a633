#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform {
class Button;
class Control;
class ImageView;
class View;
}  // namespace platform

// The first screen of a new build: four picture pages side by side; the last one carries the
// button that leaves for the screen a normal launch shows.
class YQLanuchGuideViewController : public platform::ViewController {
 public:
  static constexpr int kPageCount = 4;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void setupViews();
  void doneAction(platform::Control& sender);

  const std::shared_ptr<platform::View>& scrollView();
  const std::shared_ptr<platform::Button>& doneButton();
  const std::vector<std::shared_ptr<platform::ImageView>>& pageViews();
  // Width and height of the pages side by side.
  platform::Size contentSize() const { return contentSize_; }

 private:
  std::shared_ptr<platform::View> scrollView_;
  std::shared_ptr<platform::Button> doneButton_;
  std::vector<std::shared_ptr<platform::ImageView>> pageViews_;
  platform::Size contentSize_;
};
