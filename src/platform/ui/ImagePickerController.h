#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace platform {

class ImagePickerController;

enum class ImagePickerSource { PhotoLibrary, Camera, SavedPhotosAlbum };

// What a finished pick hands over: the picture as taken or chosen, the user's square crop when
// editing is allowed, and the file it came from; for a movie its type and address.
struct PickedMedia {
  ImagePtr originalImage;
  ImagePtr editedImage;  // only when editing is allowed
  std::optional<Rect> cropRect;
  std::filesystem::path file;
  std::string mediaType = "public.image";
  std::optional<std::filesystem::path> mediaURL;  // movies
};

// The quality a picked movie is asked for in.
enum class ImagePickerVideoQuality { High, Medium, Low, Type640x480 };

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerDidFinishPicking(ImagePickerController& picker,
                                           const PickedMedia& media) = 0;
  // By default the picker goes away, as the system's does.
  virtual void imagePickerDidCancel(ImagePickerController& picker);
};

// The system picker for one photo from the camera or the library. Nothing is photographed
// here: the person (a test or the driver) picks a real image file, and the picker hands it
// over as the camera or library would, with a centred square crop when editing is allowed.
// It shows a screen titled after its source with a "取消" button that cancels.
class ImagePickerController : public NavigationController {
 public:
  static constexpr const char* kMediaTypeImage = "public.image";
  static constexpr const char* kMediaTypeMovie = "public.movie";

  ImagePickerController();
  // Use make(): the picker builds its screen once it is owned.
  static std::shared_ptr<ImagePickerController> make();

  // Every source is available unless a test says otherwise.
  static bool isSourceTypeAvailable(ImagePickerSource source);
  static void setSourceTypeAvailable(ImagePickerSource source, bool available);
  static void resetSources();

  ImagePickerSource sourceType() const { return source_; }
  void setSourceType(ImagePickerSource source);
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types);
  ImagePickerVideoQuality videoQuality() const { return videoQuality_; }
  void setVideoQuality(ImagePickerVideoQuality quality) {
    videoQuality_ = quality;
    ScreenChanges::mark();
  }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) {
    allowsEditing_ = allows;
    ScreenChanges::mark();
  }
  std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return delegate_.lock(); }
  void setPickerDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& delegate) {
    delegate_ = delegate;
  }

  // The person picks this image (or movie) file; false (and the delegate is not told) when it
  // is not one the picker can read, or the picker does not take its kind. The library's screen
  // lists the photo library's assets of the kinds it takes; a tap on one picks it.
  bool pick(const std::filesystem::path& file);
  // The person taps "取消".
  void cancel();

 private:
  // The picker's one screen: the source's title and the cancel button.
  void showSource();
  // The photo library's assets of the kinds the picker takes, as a grid of cells.
  void showLibrary(ViewController& screen);
  ImagePickerSource source_ = ImagePickerSource::PhotoLibrary;
  std::vector<std::string> mediaTypes_ = {kMediaTypeImage};
  bool allowsEditing_ = false;
  ImagePickerVideoQuality videoQuality_ = ImagePickerVideoQuality::Medium;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace platform
