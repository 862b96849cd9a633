#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/PhotoAsset.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoPickerController.h"
#include "platform/ui/View.h"
#include "publish/YQRecordAudioViewControllerDelegate.h"
#include "publish/YQRecordVideoViewControllerDelegate.h"
#include "publish/YQWriteRecordNavViewDelegeate.h"
#include "publish/YQWriteRecordViewControllerDelegate.h"

namespace platform {
class BlurView;
class Button;
class ImageView;
class Label;
class ViewController;
class Window;
}  // namespace platform

// The compose menu: a full-screen window with four buttons (text, photos, video, audio) over a
// blur. Each branch gathers the record's material (pickers, recorders) and opens the composer
// for it; the material and what the screen primed the menu with serve one composer only.
class YQWriteRecordNavView : public platform::View,
                             public YQRecordAudioViewControllerDelegate,
                             public YQRecordVideoViewControllerDelegate,
                             public YQWriteRecordViewControllerDelegate,
                             public platform::ImagePickerControllerDelegate,
                             public platform::PhotoPickerControllerDelegate {
 public:
  static constexpr const char* kAudioDurationKey = "syw.audioDurationFormatKeys";
  // Library videos above this many mebibytes are refused.
  static constexpr double kMaxVideoMebibytes = 500;

  explicit YQWriteRecordNavView(const std::shared_ptr<platform::ViewController>& presenter);

  std::shared_ptr<platform::ViewController> presentedViewController() const {
    return presenter_.lock();
  }
  void setIsbn_id(std::optional<std::string> id) { isbn_id = std::move(id); }
  void setBookname(std::optional<std::string> name) { bookname = std::move(name); }
  void setRelateBabyId(std::optional<std::string> id) { relateBabyId = std::move(id); }
  void setDelegate(std::weak_ptr<YQWriteRecordNavViewDelegeate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<YQWriteRecordNavViewDelegeate> delegate() const { return delegate_.lock(); }

  // Priming for the next record.
  std::optional<std::string> isbn_id;
  std::optional<std::string> bookname;
  std::optional<std::string> relateBabyId;
  // Material of the next record.
  std::vector<platform::PhotoAsset> assets;
  std::optional<std::filesystem::path> fileUrl;
  std::optional<std::string> durationFormat;

  void show();
  void dismiss();
  void showForAudio();
  void showForVideo();
  void showForPicture();
  // The menu's own window while it is shown.
  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  // The last recording, in the documents' folder "audio".
  static std::filesystem::path lastRecordingFile();

  const std::shared_ptr<platform::ImageView>& logoView() const { return logoView_; }
  const std::shared_ptr<platform::Button>& textButton() const { return buttons_[0]; }
  const std::shared_ptr<platform::Button>& pictureButton() const { return buttons_[1]; }
  const std::shared_ptr<platform::Button>& videoButton() const { return buttons_[2]; }
  const std::shared_ptr<platform::Button>& audioButton() const { return buttons_[3]; }
  const std::shared_ptr<platform::Label>& buttonLabel(int index) const { return labels_[index]; }
  const std::shared_ptr<platform::View>& closeBar() const { return closeBar_; }
  const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }

  void didRecordAudioViewController(YQRecordAudioViewController&,
                                    const std::filesystem::path& fileUrl,
                                    const std::string& durationFormat) override;
  void didRecordVideoViewController(YQRecordVideoViewController&,
                                    const std::filesystem::path& fileUrl,
                                    const std::string& durationFormat) override;
  void writeRecordViewController(YQWriteRecordViewController&, bool success) override;
  void imagePickerDidFinishPicking(platform::ImagePickerController&,
                                   const platform::PickedMedia&) override;
  void imagePickerDidCancel(platform::ImagePickerController&) override;
  bool photoPickerShouldSelectAsset(platform::PhotoPickerController&,
                                    const platform::PhotoAsset&) override;
  void photoPickerDidFinishPicking(platform::PhotoPickerController&,
                                   const std::vector<platform::PhotoAsset>&) override;

  std::string className() const override { return "YQWriteRecordNavView"; }

 private:
  std::shared_ptr<YQWriteRecordNavView> self();
  void buildViews();
  void makeLayout();
  // Runs `go` on the main queue once the camera may be used; the access alert otherwise.
  void checkCameraAccess(std::function<void()> go);
  void presentAccessAlert(const std::string& title);
  void presentCamera();
  void presentAlbumPicker();
  void presentVideoRecorder();
  void presentVideoLibrary();
  void presentAudioRecorder();
  void showWriteRecordControllerWithType(long type);

  std::weak_ptr<platform::ViewController> presenter_;
  std::weak_ptr<YQWriteRecordNavViewDelegeate> delegate_;
  // The application holds the window while it shows; the menu, which the window holds, does
  // not, or the two would keep each other once the application let the window go.
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<platform::BlurView> blurView_;
  std::shared_ptr<platform::ImageView> logoView_;
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::vector<std::shared_ptr<platform::Label>> labels_;
  std::shared_ptr<platform::View> closeBar_;
  std::shared_ptr<platform::Button> closeButton_;
};
