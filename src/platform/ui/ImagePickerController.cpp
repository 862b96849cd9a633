#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <map>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace platform {

namespace {

std::map<ImagePickerSource, bool>& unavailable() {
  static std::map<ImagePickerSource, bool> sources;
  return sources;
}

std::string titleOf(ImagePickerSource source) {
  switch (source) {
    case ImagePickerSource::Camera:
      return "相机";
    case ImagePickerSource::SavedPhotosAlbum:
      return "相簿";
    case ImagePickerSource::PhotoLibrary:
      break;
  }
  return "照片";
}

}  // namespace

void ImagePickerControllerDelegate::imagePickerDidCancel(ImagePickerController& picker) {
  picker.dismiss(true);
}

ImagePickerController::ImagePickerController() = default;

std::shared_ptr<ImagePickerController> ImagePickerController::make() {
  auto picker = std::make_shared<ImagePickerController>();
  picker->showSource();
  return picker;
}

void ImagePickerController::showSource() {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle(titleOf(source_));
  std::weak_ptr<ImagePickerController> weak =
      std::static_pointer_cast<ImagePickerController>(shared_from_this());
  screen->navigationItem()->setRightBarButtonItem(
      BarButtonItem::withSystemItem(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
        if (auto self = weak.lock()) self->cancel();
      }));
  setViewControllers({screen});
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSource source) {
  return !unavailable()[source];
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSource source, bool available) {
  unavailable()[source] = !available;
}

void ImagePickerController::resetSources() { unavailable().clear(); }

void ImagePickerController::setSourceType(ImagePickerSource source) {
  source_ = source;
  showSource();
}

bool ImagePickerController::pick(const std::filesystem::path& file) {
  bool takesImages =
      std::find(mediaTypes_.begin(), mediaTypes_.end(), kMediaTypeImage) != mediaTypes_.end();
  auto image = takesImages ? Image::fromFile(file) : nullptr;
  if (!image) return false;
  auto keep = std::static_pointer_cast<ImagePickerController>(shared_from_this());
  PickedMedia media;
  media.originalImage = image;
  media.file = file;
  if (allowsEditing_) {
    // The system's crop: the largest centred square.
    Size size = image->size();
    double side = std::min(size.width, size.height);
    media.cropRect = Rect{(size.width - side) / 2, (size.height - side) / 2, side, side};
    media.editedImage = image->resized({side, side});
  }
  if (auto d = pickerDelegate()) d->imagePickerDidFinishPicking(*this, media);
  return true;
}

void ImagePickerController::cancel() {
  auto keep = std::static_pointer_cast<ImagePickerController>(shared_from_this());
  if (auto d = pickerDelegate()) {
    d->imagePickerDidCancel(*this);
  } else {
    dismiss(true);
  }
}

}  // namespace platform
