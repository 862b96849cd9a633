#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

class YQPixelImage;

// How a form lets the user choose a new avatar: the sheet "拍照" / "从相册选择" / "取消", the
// camera permission (asked when undecided; denied: an alert whose "设置" opens the
// application's settings page; restricted: nothing), and the picker of still images with
// cropping, presented by the form, which is its delegate. A source the device lacks opens
// nothing.
class YQAvatarSourcePicker {
 public:
  YQAvatarSourcePicker() = delete;

  using Delegate = platform::ImagePickerControllerDelegate;

  static void showSourceSheet(const std::shared_ptr<platform::ViewController>& presenter,
                              const std::shared_ptr<Delegate>& delegate);
  static void checkCaptureAccessForCamera(
      const std::shared_ptr<platform::ViewController>& presenter,
      const std::shared_ptr<Delegate>& delegate);
  static void showPickerControllerWithType(
      const std::shared_ptr<platform::ViewController>& presenter,
      const std::shared_ptr<Delegate>& delegate, platform::ImagePickerSource type);
  // The picked photo's pixels, cut by the user's crop when there is one and scaled down to
  // `maxWidth` points, handed to `done` on the main queue (nothing when the file cannot be
  // read). A photo may be 8192 × 8192: it is decoded and scaled off the main queue.
  static void pickedImage(const platform::PickedMedia& media, double maxWidth,
                          std::function<void(std::shared_ptr<YQPixelImage>)> done);
};
