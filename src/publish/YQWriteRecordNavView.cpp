/*
 * Runs the compose menu from its fade-in to the opened composer. A press on one of the four
 * buttons closes the menu, then goes straight to the composer for text, or first gathers photos, a
 * video or a recording through pickers and recorders presented on the screen behind. Their
 * callbacks leave the material in assets, fileUrl and durationFormat;
 * showWriteRecordControllerWithType copies it, together with the priming, into a new composer and
 * clears it once that is up. The presenter is held weakly and the later callbacks hold the menu
 * weakly, so a step whose screen or menu has gone ends quietly.
 */
#include "publish/YQWriteRecordNavView.h"

#include <system_error>

#include "foundation/YQAccessAlert.h"
#include "foundation/YQTool.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "publish/YQRecordAudioViewController.h"
#include "publish/YQRecordVideoViewController.h"
#include "publish/YQUploadManager.h"
#include "publish/YQWriteRecordPhotos.h"
#include "publish/YQWriteRecordViewController.h"

namespace {

// The four buttons: image, label and the name a person knows the button by.
struct Entry {
  const char* image;
  const char* title;
};
// The order matters: textButton() to audioButton(), the switch in buildViews and the column
// pairing in makeLayout all rely on these indexes. The composer types follow the same numbering, 0
// for text up to 3 for audio.
const Entry kEntries[] = {{"write-record-text", "文字"},
                          {"write-record-picture", "照片"},
                          {"write-record-video", "视频"},
                          {"write-record-audio", "音频"}};

// The limit is exclusive: a width of 320 gets the tighter spacing, 375 the regular one.
bool isNarrow() { return platform::Display::main().size().width < 375; }

// An action sheet with neither title nor message; the photo, video and audio branches add their
// own choices and a cancel action.
std::shared_ptr<platform::AlertController> sheet() {
  return platform::AlertController::make(std::nullopt, std::nullopt,
                                         platform::AlertControllerStyle::ActionSheet);
}

}  // namespace

// Builds the views but sets no constraints: makeLayout needs shared_from_this(), which works only
// once a shared_ptr owns the menu, so layout waits for show().
YQWriteRecordNavView::YQWriteRecordNavView(
    const std::shared_ptr<platform::ViewController>& presenter)
    : presenter_(presenter) {
  setBackgroundColor(platform::Color::white(1));
  buildViews();
  // A tap anywhere but on a button hides the menu.
  addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { dismiss(); }));
}

// The typed owning pointer that delegates and weak captures are made from. It must not be called
// from the constructor, where no shared_ptr owns the menu yet.
std::shared_ptr<YQWriteRecordNavView> YQWriteRecordNavView::self() {
  return std::static_pointer_cast<YQWriteRecordNavView>(shared_from_this());
}

// showForAudio both tests this path and hands it to the composer, so the two steps agree on where
// the recording lies.
std::filesystem::path YQWriteRecordNavView::lastRecordingFile() {
  return platform::Folders::documents() / "audio" / "DiaryAudioFile.mp3";
}

// Runs once, from the constructor. The views are then kept through dismiss() and used again by the
// next show().
void YQWriteRecordNavView::buildViews() {
  blurView_ = std::make_shared<platform::BlurView>(platform::BlurStyle::Light);
  logoView_ = std::make_shared<platform::ImageView>(platform::Image::named("write-record-logo"));
  logoView_->setName("记录标志");
  addSubview(logoView_);
  for (int i = 0; i < 4; ++i) {
    auto button = platform::Button::make();
    button->setImage(platform::Image::named(kEntries[i].image));
    button->setBackgroundColor(platform::Color::clear());
    // The suffix keeps the button's name apart from the label's text: the first button is named
    // "文字按钮" while its label reads "文字".
    button->setName(std::string(kEntries[i].title) + "按钮");
    button->addTarget(
        [this, i](platform::Control&) {
          // The menu goes first because its window sits at alert level and would cover whatever
          // the branch presents. The branch needs the presenter rather than the window, so it can
          // start while the fade is still running.
          dismiss();
          switch (i) {
            case 0:
              // Text has no material to gather, so the composer opens at once; the other branches
              // come to the same method later, from their callbacks.
              showWriteRecordControllerWithType(0);
              break;
            case 1:
              showForPicture();
              break;
            case 2:
              showForVideo();
              break;
            default:
              showForAudio();
              break;
          }
        },
        platform::ControlEventTouchUpInside);
    auto label = std::make_shared<platform::Label>();
    label->setText(kEntries[i].title);
    label->setFont(platform::Font::system(17));
    label->setTextColor(platform::Color::rgba(0.4, 0.4, 0.4, 1));
    addSubview(button);
    addSubview(label);
    buttons_.push_back(button);
    labels_.push_back(label);
  }
  closeBar_ = std::make_shared<platform::View>();
  closeBar_->setBackgroundColor(platform::Color::rgb(245, 245, 245));
  closeButton_ = platform::Button::make();
  closeButton_->setImage(platform::Image::named("write-record-controller-close"));
  closeButton_->setName("关闭");
  closeButton_->addTarget([this](platform::Control&) { dismiss(); },
                          platform::ControlEventTouchUpInside);
  addSubview(closeBar_);
  closeBar_->addSubview(closeButton_);
}

// Called on each show(), hence remakeConstraints: it replaces the constraints of the previous
// showing instead of adding a second set to the same views.
void YQWriteRecordNavView::makeLayout() {
  const bool narrow = isNarrow();
  // Half the gap between the two columns. With 40 on a screen 414 wide the centre is 207, so the
  // text button ends at 167 and the picture button starts at 247.
  const double fromCentre = narrow ? 25 : 40;
  const double belowLabels = platform::Display::main().size().width >= 750 ? 50 : 42;
  auto menu = shared_from_this();
  logoView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(menu).offset(narrow ? 72 : 130);
    make.left().equalTo(menu).offset(narrow ? 33 : 61);
  });
  textButton()->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(logoView_->bottomAnchor()).offset(73);
    make.right().equalTo(menu->anchor(platform::LayoutAttribute::CenterX)).offset(-fromCentre);
  });
  pictureButton()->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(textButton()->topAnchor());
    make.left().equalTo(menu->anchor(platform::LayoutAttribute::CenterX)).offset(fromCentre);
  });
  // The lower row: video sits under text and audio under picture, by index minus two. Both tops
  // hang from the first label, so the row stays level whatever the heights in the right column.
  for (int i = 2; i < 4; ++i) {
    const auto& above = buttons_[i - 2];
    buttons_[i]->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(labels_[0]->bottomAnchor()).offset(belowLabels);
      make.centerX().equalTo(above);
    });
  }
  // The lower buttons are placed against labels_[0], whose own constraints are set only here, so
  // the whole chain resolves no earlier than the layout pass in show().
  for (int i = 0; i < 4; ++i) {
    labels_[i]->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(buttons_[i]->bottomAnchor()).offset(10);
      make.centerX().equalTo(buttons_[i]);
    });
  }
  closeBar_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().bottom().equalTo(menu);
    make.height().equalTo(44);
  });
  closeButton_->remakeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(closeBar_); });
}

void YQWriteRecordNavView::show() {
  // A menu whose screen has gone has nothing to show over.
  if (!presentedViewController()) return;
  // Already on screen: a second window would take over window_, and dismiss() would then lose
  // track of the first.
  if (window()) return;
  const auto bounds = platform::Display::main().bounds();
  auto window = std::make_shared<platform::Window>(bounds);
  // Only a weak reference is kept, so the local pointer has to keep the window alive until it is
  // made visible below.
  window_ = window;
  window->setWindowLevel(platform::WindowLevel::Alert);
  window->setHidden(false);
  // The blur goes in before the menu so that it lies beneath it; with the order reversed it would
  // cover the buttons.
  window->addSubview(blurView_);
  window->addSubview(shared_from_this());
  setFrame(bounds);
  blurView_->setFrame(bounds);
  // Replaces the background set in the constructor, which would hide the blur behind the menu.
  setBackgroundColor(platform::Color::clear());
  makeLayout();
  // Positions are settled before the fade starts, so that only the opacity is animated and the
  // buttons do not slide into place.
  layoutIfNeeded();
  setAlpha(0);
  platform::View::animate(0.3, [this] { setAlpha(1); });
}

// Fades the menu out and takes its window down when the fade ends. Calling it while the menu is
// not shown does nothing.
void YQWriteRecordNavView::dismiss() {
  if (!window()) return;
  // The window may be what keeps the menu alive, so the completion holds it weakly and checks it
  // again.
  std::weak_ptr<YQWriteRecordNavView> weak = self();
  platform::View::animate(
      0.1, [this] { setAlpha(0); },
      [weak](bool) {
        // Two calls during one fade both get this far. The first completion resets window_, so the
        // second finds no window and stops. The local pointers keep the menu and its window alive
        // through the teardown.
        auto menu = weak.lock();
        auto window = menu ? menu->window() : nullptr;
        if (!window) return;
        // Menu and blur are detached from the old window because the next show() puts the same two
        // views into a new one.
        menu->removeFromSuperview();
        menu->blurView_->removeFromSuperview();
        window->setHidden(true);
        // An empty window_ is what lets show() open the menu again, so it is reset last, after the
        // window is hidden.
        menu->window_.reset();
      });
}

// ---- Permissions

void YQWriteRecordNavView::presentAccessAlert(const std::string& title) {
  // The alert goes on the presenting screen, since the menu's own window is already being taken
  // down when a branch reports a refusal.
  auto presenter = presentedViewController();
  if (!presenter) return;
  presenter->present(YQAccessAlert::make(title), true);
}

// Used by the photo and video sheets before they open the camera. Nothing is returned: the
// caller's next step travels in `go`, which runs at once, later or not at all, so it has to check
// for itself that the menu still exists.
void YQWriteRecordNavView::checkCameraAccess(std::function<void()> go) {
  auto& permissions = platform::Permissions::shared();
  switch (permissions.camera()) {
    case platform::AuthorizationStatus::NotDetermined:
      // The first request brings up the system's question. A refusal there ends the branch without
      // an alert; the alert appears on the next try, when the status reads Denied.
      permissions.requestCamera([go](bool granted) {
        // The answer comes on another thread.
        if (granted) platform::MainQueue::shared().async(go);
      });
      break;
    case platform::AuthorizationStatus::Authorized:
      // Runs synchronously, before this method returns, unlike the path above that waits for an
      // answer.
      go();
      break;
    case platform::AuthorizationStatus::Denied:
      presentAccessAlert("请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。");
      break;
    // A restriction is imposed on the device and the person cannot lift it in the privacy
    // settings, so the hint to go there is not shown.
    case platform::AuthorizationStatus::Restricted:
      break;
  }
}

// ---- Photos

void YQWriteRecordNavView::showForPicture() {
  auto presenter = presentedViewController();
  if (!presenter) return;
  // The answer is ignored here. The call makes the system ask on first use, while the status read
  // next decides whether to go on.
  platform::PhotoLibrary::requestAuthorization([](platform::AuthorizationStatus) {});
  const auto status = platform::PhotoLibrary::authorizationStatus();
  // Only a standing refusal stops the branch. While the question is still unanswered the sheet
  // opens anyway, and presentAlbumPicker asks again and waits for the reply.
  if (status == platform::AuthorizationStatus::Restricted ||
      status == platform::AuthorizationStatus::Denied) {
    presentAccessAlert("请到“设置-隐私-照片”选项中，允许书芽屋访问你的照片。");
    return;
  }
  // The sheet's actions can outlive the menu, which is already being dismissed, so they hold it
  // weakly.
  std::weak_ptr<YQWriteRecordNavView> weak = self();
  auto choose = sheet();
  choose->addAction(platform::AlertAction::make("相机", platform::AlertActionStyle::Default,
                                                [weak](platform::AlertAction&) {
                                                  if (auto menu = weak.lock()) {
                                                    // The weak pointer is passed on rather than the
                                                    // locked one: the permission answer may take a
                                                    // while, and a pending question should not keep the
                                                    // menu alive.
                                                    menu->checkCameraAccess([weak] {
                                                      if (auto again = weak.lock())
                                                        again->presentCamera();
                                                    });
                                                  }
                                                }));
  choose->addAction(platform::AlertAction::make("从相册选择", platform::AlertActionStyle::Default,
                                                [weak](platform::AlertAction&) {
                                                  if (auto menu = weak.lock())
                                                    menu->presentAlbumPicker();
                                                }));
  choose->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  presenter->present(choose, true);
}

void YQWriteRecordNavView::presentCamera() {
  auto presenter = presentedViewController();
  // On a device without a camera the choice does nothing, as the picker cannot be given a source
  // that is not available.
  if (!presenter || !platform::ImagePickerController::isSourceTypeAvailable(
                        platform::ImagePickerSource::Camera)) {
    return;
  }
  auto picker = platform::ImagePickerController::make();
  picker->setSourceType(platform::ImagePickerSource::Camera);
  picker->setMediaTypes({platform::ImagePickerController::kMediaTypeImage});
  // Editing lets the person crop the shot; saveCameraPhoto later applies that crop to the picture
  // file.
  picker->setAllowsEditing(true);
  picker->setPickerDelegate(self());
  // The status bar is hidden once the camera is up; imagePickerDidCancel brings it back.
  presenter->present(picker, true,
                     [] { platform::Application::shared().setStatusBarHidden(true); });
}

void YQWriteRecordNavView::presentAlbumPicker() {
  std::weak_ptr<YQWriteRecordNavView> weak = self();
  // The picker opens whatever the answer is, but only after it has come, so the system's question
  // is not still open at that moment.
  platform::PhotoLibrary::requestAuthorization([weak](platform::AuthorizationStatus) {
    // The presenter is looked up and used on the main queue, where views must be handled; the
    // permission answer may arrive on another one.
    platform::MainQueue::shared().async([weak] {
      auto menu = weak.lock();
      auto presenter = menu ? menu->presentedViewController() : nullptr;
      if (!presenter) return;
      // Photos already in the list are passed in as chosen, so they count towards the limit of
      // nine.
      presenter->present(YQWriteRecordPhotos::albumPicker(menu->assets, menu), true);
    });
  });
}

bool YQWriteRecordNavView::photoPickerShouldSelectAsset(platform::PhotoPickerController& picker,
                                                        const platform::PhotoAsset&) {
  // Asked before a photo is added. A refusal also puts up the alert on the picker itself.
  return YQWriteRecordPhotos::allowsAnotherPhoto(picker);
}

void YQWriteRecordNavView::photoPickerDidFinishPicking(
    platform::PhotoPickerController& picker, const std::vector<platform::PhotoAsset>& picked) {
  picker.dismiss(true);
  // The picked list replaces the old one, whereas a camera photo is appended. Appending here could
  // double the photos that were chosen in advance.
  assets = picked;
  showWriteRecordControllerWithType(1);
}

// ---- Platform picker: a camera photo or a library video

void YQWriteRecordNavView::imagePickerDidFinishPicking(platform::ImagePickerController& picker,
                                                       const platform::PickedMedia& media) {
  // Saving a photo and showing a message both finish after this method has returned, so neither
  // the menu nor the picker may be captured by plain reference.
  std::weak_ptr<YQWriteRecordNavView> weak = self();
  std::weak_ptr<platform::ViewController> weakPicker =
      std::static_pointer_cast<platform::ViewController>(picker.shared_from_this());
  // Anything that is not a movie counts as a camera photo. The two sources do not mix, as
  // presentCamera asks for images only and presentVideoLibrary for movies only.
  if (media.mediaType != platform::ImagePickerController::kMediaTypeMovie) {
    YQWriteRecordPhotos::saveCameraPhoto(
        media, [weak, weakPicker](std::optional<platform::PhotoAsset> asset) {
          // This runs on the main queue, so the list can be changed and the composer presented
          // from here directly.
          auto menu = weak.lock();
          if (!menu) return;
          if (asset) menu->assets.push_back(*asset);
          // The composer opens also after a failed save, with what the list holds.
          auto open = [weak] {
            if (auto again = weak.lock()) again->showWriteRecordControllerWithType(1);
          };
          // The composer waits until the camera has been dismissed, because the presenter cannot
          // present it while the camera is still up. If the picker is already gone there is
          // nothing to wait for.
          if (auto camera = weakPicker.lock()) {
            camera->dismiss(true, open);
          } else {
            open();
          }
        });
    return;
  }
  std::error_code error;
  // The movie's own URL is preferred; the general file path serves when there is none.
  const auto file = media.mediaURL.value_or(media.file);
  // The error_code form reports a missing or unreadable file through `error` instead of throwing
  // out of the picker's callback.
  const auto bytes = std::filesystem::file_size(file, error);
  // Without a size the limit cannot be checked, so the picker closes and no composer opens.
  if (error) {
    picker.dismiss(true);
    return;
  }
  // The division is done in floating point so that a fraction above the limit counts. Exactly
  // 524288000 bytes give 500.0 and pass; one byte more is refused.
  if (static_cast<double>(bytes) / (1024.0 * 1024.0) > kMaxVideoMebibytes) {
    // The library stays open behind the message and is dismissed from the message's callback.
    // fileUrl is not touched, so a refused video leaves no material behind.
    YQTool::showMessage("视频最大允许500M！", [weakPicker] {
      if (auto library = weakPicker.lock()) library->dismiss(true);
    });
    return;
  }
  // Stored before the dismissal, since its completion opens the composer, which copies fileUrl. No
  // duration is recorded for a library video.
  fileUrl = file;
  picker.dismiss(true, [weak] {
    if (auto menu = weak.lock()) menu->showWriteRecordControllerWithType(2);
  });
}

void YQWriteRecordNavView::imagePickerDidCancel(platform::ImagePickerController& picker) {
  // Undoes the hiding done when the camera opened. Material and priming stay as they were, so the
  // person can try again.
  picker.dismiss(true, [] { platform::Application::shared().setStatusBarHidden(false); });
}

// ---- Video

void YQWriteRecordNavView::showForVideo() {
  auto presenter = presentedViewController();
  if (!presenter) return;
  std::weak_ptr<YQWriteRecordNavView> weak = self();
  auto choose = sheet();
  choose->addAction(platform::AlertAction::make("拍摄", platform::AlertActionStyle::Default,
                                                [weak](platform::AlertAction&) {
                                                  if (auto menu = weak.lock()) {
                                                    // Only filming needs the camera permission; choosing
                                                    // a stored video goes straight to the library.
                                                    menu->checkCameraAccess([weak] {
                                                      if (auto again = weak.lock())
                                                        again->presentVideoRecorder();
                                                    });
                                                  }
                                                }));
  choose->addAction(platform::AlertAction::make("本地视频", platform::AlertActionStyle::Default,
                                                [weak](platform::AlertAction&) {
                                                  if (auto menu = weak.lock())
                                                    menu->presentVideoLibrary();
                                                }));
  choose->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  presenter->present(choose, true);
}

// Does not check the camera permission itself: it relies on being reached through
// checkCameraAccess.
void YQWriteRecordNavView::presentVideoRecorder() {
  auto presenter = presentedViewController();
  if (!presenter) return;
  auto recorder = std::make_shared<YQRecordVideoViewController>();
  recorder->setDelegate(self());
  presenter->present(platform::NavigationController::make(recorder), true);
}

void YQWriteRecordNavView::presentVideoLibrary() {
  auto presenter = presentedViewController();
  if (!presenter || !platform::ImagePickerController::isSourceTypeAvailable(
                        platform::ImagePickerSource::PhotoLibrary)) {
    return;
  }
  auto picker = platform::ImagePickerController::make();
  picker->setSourceType(platform::ImagePickerSource::PhotoLibrary);
  // Movies only, so that the result takes the video path in imagePickerDidFinishPicking and not
  // the one that saves a photo.
  picker->setMediaTypes({platform::ImagePickerController::kMediaTypeMovie});
  picker->setAllowsEditing(false);
  picker->setVideoQuality(platform::ImagePickerVideoQuality::Type640x480);
  picker->setPickerDelegate(self());
  presenter->present(picker, true);
}

void YQWriteRecordNavView::didRecordVideoViewController(YQRecordVideoViewController& recorder,
                                                        const std::filesystem::path& file,
                                                        const std::string& duration) {
  recorder.dismiss(true);
  // An empty path means there is no recording to use: the recorder closes and no composer follows.
  if (file.empty()) return;
  fileUrl = file;
  durationFormat = duration;
  showWriteRecordControllerWithType(2);
}

// ---- Audio

void YQWriteRecordNavView::showForAudio() {
  auto presenter = presentedViewController();
  if (!presenter) return;
  auto& defaults = platform::UserDefaults::standard();
  std::error_code error;
  // The choice is offered only if a recording is marked as unpublished and its file still exists.
  // With either missing the recorder opens directly. `error` keeps a failing file check from
  // throwing; such a failure counts as no file.
  if (!defaults.boolForKey(YQUploadManager::kAudioNotPublishedKey) ||
      !std::filesystem::exists(lastRecordingFile(), error)) {
    presentAudioRecorder();
    return;
  }
  std::weak_ptr<YQWriteRecordNavView> weak = self();
  auto choose = sheet();
  choose->addAction(platform::AlertAction::make("录音", platform::AlertActionStyle::Default,
                                                [weak](platform::AlertAction&) {
                                                  if (auto menu = weak.lock())
                                                    menu->presentAudioRecorder();
                                                }));
  choose->addAction(platform::AlertAction::make(
      "选择上次的录音", platform::AlertActionStyle::Default, [weak](platform::AlertAction&) {
        auto menu = weak.lock();
        if (!menu) return;
        // Restores what the recorder delivered last time: the file from its fixed place and the
        // duration from the defaults, where didRecordAudioViewController stored it. Both must be
        // set before the composer copies them.
        menu->fileUrl = lastRecordingFile();
        menu->durationFormat = platform::UserDefaults::standard().stringForKey(kAudioDurationKey);
        menu->showWriteRecordControllerWithType(3);
      }));
  choose->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, nullptr));
  presenter->present(choose, true);
}

void YQWriteRecordNavView::presentAudioRecorder() {
  auto presenter = presentedViewController();
  if (!presenter) return;
  auto recorder = std::make_shared<YQRecordAudioViewController>();
  recorder->setDelegate(self());
  presenter->present(platform::NavigationController::make(recorder), true);
}

void YQWriteRecordNavView::didRecordAudioViewController(YQRecordAudioViewController& recorder,
                                                        const std::filesystem::path& file,
                                                        const std::string& duration) {
  recorder.dismiss(true);
  if (file.empty()) return;
  fileUrl = file;
  durationFormat = duration;
  // Written before the composer opens, so that if the person abandons it the recording can still
  // be offered by showForAudio, even after a restart. Flag and duration go in together because the
  // one is of no use without the other.
  auto& defaults = platform::UserDefaults::standard();
  defaults.setObjects(
      {{kAudioDurationKey, duration}, {YQUploadManager::kAudioNotPublishedKey, true}});
  defaults.synchronize();
  showWriteRecordControllerWithType(3);
}

// ---- The composer

void YQWriteRecordNavView::showWriteRecordControllerWithType(long type) {
  // The common end of all branches. Without a presenter it returns before anything is cleared, so
  // material and priming remain.
  auto presenter = presentedViewController();
  if (!presenter) return;
  auto composer = std::make_shared<YQWriteRecordViewController>(type);
  // Everything is copied before presenting, since the completion below empties the menu's fields.
  // All of it is passed whatever the type is.
  composer->assets = assets;
  composer->fileUrl = fileUrl;
  composer->durationFormat = durationFormat;
  composer->relateBabyId = relateBabyId;
  composer->isbn_id = isbn_id;
  composer->bookname = bookname;
  // The composer reports its publish results to the menu, which passes them on to its own
  // delegate.
  composer->setRecordDelegate(self());
  std::weak_ptr<YQWriteRecordNavView> weak = self();
  presenter->present(platform::NavigationController::make(composer), true, [weak] {
    // Material and priming serve this composer only.
    auto menu = weak.lock();
    if (!menu) return;
    // Cleared here and not when a branch starts: cancelling a picker or recorder keeps the related
    // book and the other priming for the next attempt, while the record after this one starts
    // empty.
    menu->assets.clear();
    menu->fileUrl.reset();
    menu->durationFormat.reset();
    menu->relateBabyId.reset();
    menu->isbn_id.reset();
    menu->bookname.reset();
  });
}

void YQWriteRecordNavView::writeRecordViewController(YQWriteRecordViewController&, bool success) {
  // The listener is held weakly; if it has gone, the result is dropped.
  if (auto listener = delegate()) listener->writeRecordNavViewDidSuccessCommit(*this, success);
}
