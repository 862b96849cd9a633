#pragma once

#include <functional>
#include <memory>

#include "platform/base/Permissions.h"

class YQPixelImage;
namespace platform {
class ViewController;
}

// The camera permission and the system image picker as the child form uses them. The platform
// has no image picker yet, so the form goes through this seam: the default answers from the
// platform's permission settings and offers no picker source (nothing opens); tests and the
// application install their own.
class YQBabyPhotoPicking {
 public:
  enum class SourceType { PhotoLibrary = 0, Camera = 1 };
  // What a finished pick hands over; both empty when the user cancelled.
  struct PickedMedia {
    std::shared_ptr<YQPixelImage> editedImage;
    std::shared_ptr<YQPixelImage> originalImage;
  };
  using Finish = std::function<void(PickedMedia)>;

  virtual ~YQBabyPhotoPicking() = default;

  static YQBabyPhotoPicking& shared();
  // nullptr puts the default back.
  static void install(std::shared_ptr<YQBabyPhotoPicking> picking);

  virtual platform::AuthorizationStatus cameraAuthorization();
  // Asks the user for the camera; the answer may come on any thread.
  virtual void requestCameraAccess(std::function<void(bool granted)> answer);
  virtual bool isSourceTypeAvailable(SourceType type);
  // Presents a picker of still images (square crop allowed when `allowsEditing`) over
  // `presenter`; `finish` runs on the main queue once the user picked or cancelled, and the
  // caller dismisses the picker.
  virtual void presentPicker(platform::ViewController& presenter, SourceType type,
                             bool allowsEditing, Finish finish);
};
