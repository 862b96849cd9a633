/*
 * Builds the picker's single screen and turns a chosen file into a delegate call. Once the picker
 * is owned, a new source or new media types go through showSource, which puts a fresh screen in
 * place of the old one and does not edit its grid. A tap in the grid ends in pick, the same path a
 * direct caller takes, and the Cancel button ends in cancel. Closures held by the screen keep weak
 * pointers to the picker, since the picker owns the screen that owns them.
 */
#include "platform/ui/ImagePickerController.h"

#include <algorithm>
#include <map>

#include "platform/base/ScreenChanges.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhotoGridView.h"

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
      // Leaves the switch for the shared return, which also gives a title to a value outside the
      // named enumerators.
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
  // Runs after make_shared because showSource calls shared_from_this, which throws
  // std::bad_weak_ptr while no shared_ptr owns the object.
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
  // The camera screen stays bare; its file arrives by a direct call to pick.
  if (source_ != ImagePickerSource::Camera) showLibrary(*screen);
  setViewControllers({screen});
}

void ImagePickerController::showLibrary(ViewController& screen) {
  const auto takes = [this](const char* type) {
    return std::find(mediaTypes_.begin(), mediaTypes_.end(), type) != mediaTypes_.end();
  };
  std::vector<PhotoAsset> assets;
  for (const auto& asset : PhotoLibrary::shared().systemPickerAssets()) {
    // A kind other than Video counts as an image, so with the default media types videos are left
    // out and the rest keep their order.
    if (takes(asset.mediaType == PhotoAsset::Kind::Video ? kMediaTypeMovie : kMediaTypeImage)) {
      assets.push_back(asset);
    }
  }
  auto grid = std::make_shared<PhotoGridView>();
  grid->setFrame(screen.view()->bounds());
  grid->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  screen.view()->addSubview(grid);
  std::weak_ptr<ImagePickerController> weak =
      std::static_pointer_cast<ImagePickerController>(shared_from_this());
  grid->show(assets, [weak](const PhotoAsset& asset) {
    // The result is dropped: when pick refuses the file, the picker stays up unchanged.
    if (auto self = weak.lock()) self->pick(asset.file);
  });
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSource source) {
  // Looking up a source not seen before inserts false, which reads as available. The flag is
  // stored inverted for this reason, and clearing the map makes every source available again.
  return !unavailable()[source];
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSource source, bool available) {
  ScreenChanges::mark();
  unavailable()[source] = !available;
}

void ImagePickerController::resetSources() { unavailable().clear(); }

void ImagePickerController::setSourceType(ImagePickerSource source) {
  ScreenChanges::mark();
  source_ = source;
  showSource();
}

void ImagePickerController::setMediaTypes(std::vector<std::string> types) {
  ScreenChanges::mark();
  mediaTypes_ = std::move(types);
  // Before a shared_ptr owns the picker the types are only stored, as showSource would throw.
  if (!weak_from_this().expired()) showSource();  // the library lists what it now takes
}

bool ImagePickerController::pick(const std::filesystem::path& file) {
  const bool takesMovies =
      std::find(mediaTypes_.begin(), mediaTypes_.end(), kMediaTypeMovie) != mediaTypes_.end();
  // The movie reading comes first. When both kinds are taken, a file without video tracks falls
  // through and is tried as an image.
  if (takesMovies &&
      !MovieAsset::movieWithURL(file)->tracksWithMediaType(MediaType::Video).empty()) {
    // The delegate may drop the last outside reference to the picker during the call; this one
    // keeps it alive until the return.
    auto keep = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    PickedMedia media;
    media.file = file;
    media.mediaType = kMediaTypeMovie;
    media.mediaURL = file;
    if (auto d = pickerDelegate()) d->imagePickerDidFinishPicking(*this, media);
    // True means the file was accepted, even if no delegate was there to hear of it.
    return true;
  }
  bool takesImages =
      std::find(mediaTypes_.begin(), mediaTypes_.end(), kMediaTypeImage) != mediaTypes_.end();
  auto image = takesImages ? Image::fromFile(file) : nullptr;
  if (!image) return false;
  auto keep = std::static_pointer_cast<ImagePickerController>(shared_from_this());
  // mediaType keeps its image default and mediaURL stays empty, which tells this result from a
  // movie's.
  PickedMedia media;
  media.originalImage = image;
  media.file = file;
  if (allowsEditing_) {
    // The system's crop: the largest centred square.
    Size size = image->size();
    double side = std::min(size.width, size.height);
    // For a 400 by 300 image side is 300, so the square starts at x = (400 - 300) / 2 = 50 and y =
    // 0.
    media.cropRect = Rect{(size.width - side) / 2, (size.height - side) / 2, side, side};
    media.editedImage = image->resized({side, side});
  }
  if (auto d = pickerDelegate()) d->imagePickerDidFinishPicking(*this, media);
  return true;
}

void ImagePickerController::cancel() {
  auto keep = std::static_pointer_cast<ImagePickerController>(shared_from_this());
  if (auto d = pickerDelegate()) {
    // Closing is left to the delegate here: one that overrides this method must dismiss the picker
    // itself.
    d->imagePickerDidCancel(*this);
  } else {
    dismiss(true);
  }
}

}  // namespace platform
