/*
 * Leads the user from a choice of source to the system picker, and turns picked media into a small
 * avatar image. The camera choice passes the permission check before it reaches the picker; the
 * album choice goes there directly. No state is kept between the steps: presenter and delegate are
 * handed along, and held weakly wherever a step waits for the user or a queue. pickedImage stands
 * apart from that chain and works only from the media it is given.
 */
#include "account/YQAvatarSourcePicker.h"

#include <cmath>
#include <optional>

#include "foundation/YQAccessAlert.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Display.h"

namespace {
using Presenter = std::weak_ptr<platform::ViewController>;
using WeakDelegate = std::weak_ptr<YQAvatarSourcePicker::Delegate>;
}  // namespace

void YQAvatarSourcePicker::showSourceSheet(
    const std::shared_ptr<platform::ViewController>& presenter,
    const std::shared_ptr<Delegate>& delegate) {
  auto sheet = platform::AlertController::make(std::nullopt, std::nullopt,
                                               platform::AlertControllerStyle::ActionSheet);
  // The sheet's actions outlive this call. Weak references keep them from holding the form alive,
  // and a tap does nothing once the form or its delegate has gone.
  Presenter weakPresenter = presenter;
  WeakDelegate weakDelegate = delegate;
  sheet->addAction(
      platform::AlertAction::make("拍照", platform::AlertActionStyle::Default,
                                  [weakPresenter, weakDelegate](platform::AlertAction&) {
                                    auto form = weakPresenter.lock();
                                    auto listener = weakDelegate.lock();
                                    if (form && listener)
                                      checkCaptureAccessForCamera(form, listener);
                                  }));
  sheet->addAction(platform::AlertAction::make(
      "从相册选择", platform::AlertActionStyle::Default,
      [weakPresenter, weakDelegate](platform::AlertAction&) {
        auto form = weakPresenter.lock();
        auto listener = weakDelegate.lock();
        if (form && listener) {
          showPickerControllerWithType(form, listener, platform::ImagePickerSource::PhotoLibrary);
        }
      }));
  sheet->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  presenter->present(sheet, true);
}

void YQAvatarSourcePicker::checkCaptureAccessForCamera(
    const std::shared_ptr<platform::ViewController>& presenter,
    const std::shared_ptr<Delegate>& delegate) {
  auto& permissions = platform::Permissions::shared();
  Presenter weakPresenter = presenter;
  WeakDelegate weakDelegate = delegate;
  switch (permissions.camera()) {
    case platform::AuthorizationStatus::NotDetermined:
      // A refusal ends here without an alert. On consent the references are locked only inside the
      // main-queue block, so the form is checked at the moment it is used.
      permissions.requestCamera([weakPresenter, weakDelegate](bool granted) {
        if (!granted) return;
        // The answer comes on another thread.
        platform::MainQueue::shared().async([weakPresenter, weakDelegate] {
          auto form = weakPresenter.lock();
          auto listener = weakDelegate.lock();
          if (form && listener) {
            showPickerControllerWithType(form, listener, platform::ImagePickerSource::Camera);
          }
        });
      });
      break;
    case platform::AuthorizationStatus::Authorized:
      showPickerControllerWithType(presenter, delegate, platform::ImagePickerSource::Camera);
      break;
    case platform::AuthorizationStatus::Denied: {
      auto alert = YQAccessAlert::make("请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
      presenter->present(alert, true);
      break;
    }
    case platform::AuthorizationStatus::Restricted:
      break;
  }
}

void YQAvatarSourcePicker::showPickerControllerWithType(
    const std::shared_ptr<platform::ViewController>& presenter,
    const std::shared_ptr<Delegate>& delegate, platform::ImagePickerSource type) {
  // Checked before anything is queued, so a device without a camera shows no picker even when
  // access is granted.
  if (!platform::ImagePickerController::isSourceTypeAvailable(type)) return;
  Presenter weakPresenter = presenter;
  WeakDelegate weakDelegate = delegate;
  // The sheet that led here is still going away.
  platform::MainQueue::shared().async([weakPresenter, weakDelegate, type] {
    // Locked again because the form may have closed between the queueing and this turn of the main
    // queue.
    auto form = weakPresenter.lock();
    auto listener = weakDelegate.lock();
    if (!form || !listener) return;
    auto picker = platform::ImagePickerController::make();
    picker->setSourceType(type);
    picker->setMediaTypes({platform::ImagePickerController::kMediaTypeImage});
    picker->setAllowsEditing(true);
    picker->setPickerDelegate(listener);
    form->present(picker, true);
  });
}

void YQAvatarSourcePicker::pickedImage(const platform::PickedMedia& media, double maxWidth,
                                       std::function<void(std::shared_ptr<YQPixelImage>)> done) {
  // A slot shared by both closures: the background work fills it, and the completion, which runs
  // afterwards, moves the picture out. It stays null until it is filled.
  auto image = std::make_shared<std::shared_ptr<YQPixelImage>>();
  platform::BackgroundPool::shared().run(
      [image, media, maxWidth] {
        // Read at the size it is shown: the crop (or the whole photo) at most maxWidth points
        // wide, in the screen's pixels.
        const bool cropping = media.editedImage && media.cropRect;
        // Without an original image the size is zero. No reading bound is then set, and the crop
        // below is used unscaled.
        const platform::Size full =
            media.originalImage ? media.originalImage->size() : platform::Size{};
        const double shownWidth = cropping ? media.cropRect->size.width : full.width;
        const double shownPixels = maxWidth * platform::Display::main().scale();
        // With maxWidth 200 on a screen of scale 2, 400 pixels are enough. A photo of 4000 × 3000
        // without a crop gives 400 / 4000 = 0.1; with a crop 2000 wide it gives 0.2. A picture
        // already narrow enough, or a maxWidth under 1, keeps factor 1, so nothing is enlarged.
        const double factor =
            maxWidth >= 1 && shownWidth > shownPixels ? shownPixels / shownWidth : 1;
        std::optional<platform::PictureSize> within;
        if (factor < 1 && full.width > 0 && full.height > 0) {
          // The bound covers the whole photo even when only the crop is wanted: factor 0.2 asks
          // for 800 × 600 out of 4000 × 3000. Rounding up keeps a very thin photo from getting a
          // side of 0.
          within = platform::PictureSize{static_cast<int>(std::ceil(full.width * factor)),
                                         static_cast<int>(std::ceil(full.height * factor))};
        }
        auto picked = YQPixelImage::fromFile(media.file, 1, within);
        if (picked && cropping) {
          // The crop, in the picture as it was read.
          const double ratio = full.width > 0 ? picked->width() / full.width : 1;
          // The crop is measured in the original photo, so it is scaled by the width really read,
          // not by the factor asked for. With 800 of 4000 pixels read, the ratio is 0.2, and a
          // crop at x 1000 and 2000 wide becomes x 200 and 400 wide.
          auto crop = *media.cropRect;
          crop.origin.x *= ratio;
          crop.origin.y *= ratio;
          crop.size.width *= ratio;
          crop.size.height *= ratio;
          // A crop of the whole photo (a square one) keeps it as it is, without a second copy.
          const bool whole = crop.origin.x <= 0 && crop.origin.y <= 0 &&
                             crop.origin.x + crop.size.width >= picked->width() &&
                             crop.origin.y + crop.size.height >= picked->height();
          if (!whole) {
            picked =
                picked->cropped(crop.origin.x, crop.origin.y, crop.size.width, crop.size.height);
          }
        }
        *image = YQTool::scaleDown(picked, maxWidth);
      },
      [image, done = std::move(done)] {
        if (done) done(std::move(*image));
      });
}
