/*
 * Turns a camera shot into a library asset, and sets up and limits the album picker. A shot passes
 * through three stages: it is decoded, cropped and encoded on the background pool, saved by the
 * photo library, and its asset is delivered on the main queue. A failure at any stage still
 * reaches the caller, as an empty result.
 */
#include "publish/YQWriteRecordPhotos.h"

#include <memory>
#include <optional>
#include <string>

#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/MainQueue.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertController.h"

void YQWriteRecordPhotos::saveCameraPhoto(
    const platform::PickedMedia& media,
    std::function<void(std::optional<platform::PhotoAsset>)> done) {
  // The one way out for success and failure alike, so `done` is called on the main queue whichever
  // thread the last step ended on.
  auto finish = [done](std::optional<platform::PhotoAsset> asset) {
    platform::MainQueue::shared().async([done, asset] { done(asset); });
  };
  // The photo is decoded, cut and encoded off the main queue.
  auto png = std::make_shared<std::optional<std::string>>();
  // The result travels to the completion through the shared `png`, which stays empty if the file
  // cannot be decoded.
  auto work = [png, media] {
    auto picture = YQPixelImage::fromFile(media.file);
    // The crop is cut from the picture file, with editedImage serving only as a sign that there
    // was an edit. If the cut fails, the whole picture is saved instead.
    if (picture && media.editedImage && media.cropRect) {
      const auto& crop = *media.cropRect;
      if (auto cut =
              picture->cropped(crop.origin.x, crop.origin.y, crop.size.width, crop.size.height)) {
        picture = cut;
      }
    }
    if (picture) *png = picture->pngData();
  };
  platform::BackgroundPool::shared().run(std::move(work), [png, finish] {
    if (!*png) {
      YQTool::showMessage("照片处理失败!");
      finish(std::nullopt);
      return;
    }
    platform::PhotoLibrary::shared().saveImageData(
        **png, [finish](bool success, const std::optional<platform::Error>&,
                        const std::string& identifier) {
          std::optional<platform::PhotoAsset> asset;
          if (success) {
            // The save yields just an identifier, so the asset is looked up by it; the lookup may
            // come back empty, hence the check before front().
            auto found =
                platform::PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers({identifier});
            if (!found.empty()) asset = found.front();
          } else {
            YQTool::showMessage("照片处理失败!");
          }
          finish(asset);
        });
  });
}

std::shared_ptr<platform::PhotoPickerController> YQWriteRecordPhotos::albumPicker(
    const std::vector<platform::PhotoAsset>& selected,
    const std::shared_ptr<platform::PhotoPickerControllerDelegate>& delegate) {
  auto picker = platform::PhotoPickerController::make(platform::PhotoAsset::Kind::Image);
  picker->setPickerDelegate(delegate);
  picker->setSelectedAssets(selected);
  return picker;
}

bool YQWriteRecordPhotos::allowsAnotherPhoto(platform::PhotoPickerController& picker) {
  // Asked before the photo is added: with eight chosen the ninth is allowed, with nine the next is
  // refused.
  if (picker.selectedAssets().size() < static_cast<std::size_t>(kMaxPhotos)) return true;
  auto alert = platform::AlertController::make(
      "注意", "最多允许选择" + std::to_string(kMaxPhotos) + "张照片上传");
  alert->addAction(
      platform::AlertAction::make("确定", platform::AlertActionStyle::Default, nullptr));
  picker.present(alert, true);
  return false;
}
