#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoPickerController.h"

// The photo steps that the compose menu and the composer share: a camera photo saved to the
// library, the album picker and its limit of nine photos.
class YQWriteRecordPhotos {
 public:
  static constexpr int kMaxPhotos = 9;

  // Saves the picked photo (the person's crop when there is one) as a new library asset. The
  // library answers on its own queue; `done` runs on the main queue with the new asset, or
  // with none after "照片处理失败!" was shown.
  static void saveCameraPhoto(const platform::PickedMedia& media,
                              std::function<void(std::optional<platform::PhotoAsset>)> done);
  // The album picker: pictures only, `selected` chosen in advance.
  static std::shared_ptr<platform::PhotoPickerController> albumPicker(
      const std::vector<platform::PhotoAsset>& selected,
      const std::shared_ptr<platform::PhotoPickerControllerDelegate>& delegate);
  // Whether the picker may take one more photo; when not, "注意" tells the person why.
  static bool allowsAnotherPhoto(platform::PhotoPickerController& picker);
};
