/*
 * Opens the compose menu on a simulated screen and follows its ways into the composer, checking
 * the layout, the access checks, the pickers and recorders, and what the composer receives. A test
 * shows the menu or calls one of its showFor methods, answers the sheet that appears, and works
 * the picker or recorder presented next. The composer that follows carries its kind in recordType:
 * 0 for text, 1 for photos, 2 for video, 3 for audio. Permissions and user defaults are shared
 * state, so tests set the values they depend on before the menu reads them. Screens change after
 * the call that causes it, hence the settle or waitFor before a check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ComposeFixture.h"
#include "platform/base/Folders.h"
#include "platform/base/Permissions.h"
#include "platform/base/UserDefaults.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoPickerController.h"
#include "publish/YQRecordAudioViewController.h"
#include "publish/YQRecordVideoViewController.h"
#include "publish/YQUploadManager.h"
#include "publish/YQWriteRecordNavView.h"
#include "publish/YQWriteRecordViewController.h"

namespace {

using platform::AuthorizationStatus;

// Converts from the view's own bounds to the window (the null target), so that views with
// different parents can be compared with each other and with the screen's size.
template <class V>
platform::Rect inWindow(const std::shared_ptr<V>& view) {
  return view->convertRectTo(view->bounds(), nullptr);
}

// Keeps the outcomes in the order they arrive, so a test sees a missing or repeated call as well
// as a wrong value.
struct Listener : YQWriteRecordNavViewDelegeate {
  std::vector<bool> outcomes;
  void writeRecordNavViewDidSuccessCommit(YQWriteRecordNavView&, bool success) override {
    outcomes.push_back(success);
  }
};

TEST(YQWriteRecordNavView, LaysOutItsButtonsFromTheirImagesAtBothWidths) {
  struct Case {
    platform::Size screen;
    // fromCentre is the distance from the screen's middle to the inner edge of the buttons on
    // either side.
    double logoTop, logoLeft, fromCentre;
  };
  // At 375 points the middle is 187.5, so the text button ends at 147.5 and the picture button
  // starts at 227.5. At 320 the middle is 160, and the edges are 135 and 185.
  for (const Case& c : {Case{{375, 667}, 130, 61, 40}, Case{{320, 568}, 72, 33, 25}}) {
    ComposeFixture f(c.screen, 0);
    f.menu->show();
    f.settle();
    ASSERT_TRUE(f.menu->window());
    EXPECT_EQ(f.menu->window()->windowLevel(), platform::WindowLevel::Alert);
    EXPECT_EQ(f.menu->alpha(), 1);
    const auto logo = inWindow(f.menu->logoView());
    EXPECT_EQ(logo.minY(), c.logoTop);
    EXPECT_EQ(logo.minX(), c.logoLeft);
    const double centre = c.screen.width / 2;
    const auto text = inWindow(f.menu->textButton());
    const auto picture = inWindow(f.menu->pictureButton());
    // The rows hang on one another: this one starts 73 below the logo's actual bottom, so an image
    // of another height moves everything beneath it.
    EXPECT_EQ(text.minY(), logo.maxY() + 73);
    EXPECT_EQ(text.maxX(), centre - c.fromCentre);
    EXPECT_EQ(picture.minX(), centre + c.fromCentre);
    EXPECT_EQ(picture.minY(), text.minY());
    EXPECT_EQ(text.size, f.menu->textButton()->currentImage()->size());
    const auto label = inWindow(f.menu->buttonLabel(0));
    EXPECT_EQ(label.minY(), text.maxY() + 10);
    EXPECT_EQ(f.menu->buttonLabel(0)->text(), "文字");
    const auto video = inWindow(f.menu->videoButton());
    const auto audio = inWindow(f.menu->audioButton());
    EXPECT_EQ(video.minY(), label.maxY() + 42);
    // The lower row is matched by its middles and not its edges, which holds even if its images
    // differ in width from those above.
    EXPECT_EQ(video.midX(), text.midX());
    EXPECT_EQ(audio.midX(), picture.midX());
    const auto bar = inWindow(f.menu->closeBar());
    // The bar is tied to the bottom of the screen: it starts at 667 - 44 = 623 on the taller
    // screen and at 568 - 44 = 524 on the shorter.
    EXPECT_EQ(bar, (platform::Rect{{0, c.screen.height - 44}, {c.screen.width, 44}}));
    EXPECT_EQ(inWindow(f.menu->closeButton()).midX(), c.screen.width / 2);
  }
}

TEST(YQWriteRecordNavView, ATapBesideTheButtonsOrOnCloseHidesTheMenuAndItsWindow) {
  ComposeFixture f({375, 667}, 0);
  // One menu serves all four rounds, so this also shows that it can be shown again after it was
  // hidden.
  for (const std::string where : {"logo", "empty", "bar", "close"}) {
    f.menu->show();
    f.settle();
    // Kept here because the menu gives its window up when it hides, and the window itself is
    // checked afterwards.
    auto window = f.menu->window();
    ASSERT_TRUE(window) << where;
    if (where == "logo") f.driver.tap(f.menu->logoView());
    // At this width the logo starts at (61, 130), so (20, 20) hits the menu's empty ground.
    if (where == "empty") f.driver.tap(f.menu, {20, 20});
    if (where == "bar") f.driver.tap(f.menu->closeBar(), {10, 10});
    if (where == "close") f.driver.tap(std::shared_ptr<platform::View>(f.menu->closeButton()));
    f.settle();
    EXPECT_FALSE(f.menu->window()) << where;
    EXPECT_TRUE(window->isHidden()) << where;
    EXPECT_FALSE(f.menu->superview()) << where;
    EXPECT_FALSE(f.screen->presentedViewController()) << where;
  }
}

TEST(YQWriteRecordNavView, AMenuWhosePresenterHasGoneShowsNothing) {
  ComposeFixture f({375, 667}, 0);
  // The test keeps no pointer to the presenter, so it is gone once this statement ends unless the
  // menu itself were to own it.
  auto orphan =
      std::make_shared<YQWriteRecordNavView>(std::make_shared<platform::ViewController>());
  orphan->show();
  f.settle();
  EXPECT_FALSE(orphan->window());
}

TEST(YQWriteRecordNavView, TextOpensTheComposerWithThePrimingForOneComposerOnly) {
  ComposeFixture f({375, 667}, 0);
  f.menu->setIsbn_id("isbn9");
  f.menu->setBookname("Brown Bear");
  f.menu->setRelateBabyId("b7");
  auto composer = f.openComposer(0);
  ASSERT_TRUE(composer);
  EXPECT_FALSE(f.menu->window());
  EXPECT_EQ(composer->recordType, 0);
  EXPECT_EQ(composer->isbn_id, "isbn9");
  EXPECT_EQ(composer->bookname, "Brown Bear");
  EXPECT_EQ(composer->relateBabyId, "b7");
  // The menu hands its priming over and forgets it. Left in place, the next record would be tied
  // to the same book and child, which the second composer below rules out.
  EXPECT_FALSE(f.menu->isbn_id || f.menu->bookname || f.menu->relateBabyId);
  composer->dismiss(false);
  f.settle();
  auto second = f.openComposer(0);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->isbn_id || second->bookname || second->relateBabyId);
}

TEST(YQWriteRecordNavView, PhotoAccessDeniedOrRestrictedShowsTheSettingsAlertInsteadOfTheSheet) {
  for (auto status : {AuthorizationStatus::Denied, AuthorizationStatus::Restricted,
                      AuthorizationStatus::NotDetermined, AuthorizationStatus::Authorized}) {
    ComposeFixture f({375, 667}, 0);
    platform::Permissions::shared().setPhotoLibrary(status);
    f.menu->showForPicture();
    f.settle();
    // NotDetermined is not a refusal: the sheet appears for it just as it does for Authorized.
    const bool refused =
        status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted;
    if (refused) {
      EXPECT_EQ(f.alertTitle(), "请到“设置-隐私-照片”选项中，允许书芽屋访问你的照片。");
      EXPECT_EQ(f.alertActions(), (std::vector<std::string>{"取消", "设置"}));
    } else {
      EXPECT_EQ(f.alertActions(), (std::vector<std::string>{"相机", "从相册选择", "取消"}));
    }
  }
}

TEST(YQWriteRecordNavView, CameraAccessDecidesWhetherTheCameraOpens) {
  struct Case {
    AuthorizationStatus status;
    bool userAllows;
    bool cameraShown;
    std::string alert;
  };
  // NotDetermined takes its outcome from userAllows, while the other rows are settled by their
  // status. Of the two refused statuses, Denied alone carries the text that points to the
  // settings.
  const std::vector<Case> cases = {{AuthorizationStatus::Authorized, true, true, ""},
                                   {AuthorizationStatus::NotDetermined, true, true, ""},
                                   {AuthorizationStatus::NotDetermined, false, false, ""},
                                   {AuthorizationStatus::Denied, true, false,
                                    "请到“设置-隐私-相机”选项中，允许书芽屋访问你的相机。"},
                                   {AuthorizationStatus::Restricted, true, false, ""}};
  for (const auto& c : cases) {
    ComposeFixture f({375, 667}, 0);
    // Access to the photos is checked before the sheet is offered; without it there would be no
    // "相机" to answer.
    platform::Permissions::shared().setPhotoLibrary(AuthorizationStatus::Authorized);
    platform::Permissions::shared().setCamera(c.status);
    platform::Permissions::shared().setUserAllows(c.userAllows);
    f.menu->showForPicture();
    f.settle();
    f.driver.answerAlert("相机");
    // The answer to the question comes from another thread.
    if (c.cameraShown) {
      // Waits just for the rows that expect a camera, since in the others the condition would
      // never come true.
      f.waitFor([&f] { return f.screen->presentedViewController() != nullptr; });
    }
    f.settle();
    auto camera = std::dynamic_pointer_cast<platform::ImagePickerController>(
        f.screen->presentedViewController());
    EXPECT_EQ(camera != nullptr, c.cameraShown) << static_cast<int>(c.status);
    if (camera) {
      EXPECT_EQ(camera->sourceType(), platform::ImagePickerSource::Camera);
    }
    EXPECT_EQ(f.alertTitle(), c.alert);
  }
}

TEST(YQWriteRecordNavView, ACameraPhotoSavedOrNotLeadsToThePhotoComposer) {
  for (bool saves : {true, false}) {
    ComposeFixture f({375, 667}, 2);
    platform::Permissions::shared().setPhotoLibrary(AuthorizationStatus::Authorized);
    platform::Permissions::shared().setCamera(AuthorizationStatus::Authorized);
    f.menu->showForPicture();
    f.settle();
    f.driver.answerAlert("相机");
    f.settle();
    auto camera = std::dynamic_pointer_cast<platform::ImagePickerController>(
        f.screen->presentedViewController());
    ASSERT_TRUE(camera);
    // A library that cannot take the photo: its folder is gone.
    if (!saves) std::filesystem::remove_all(f.photoFolder());
    const auto shot = f.home.path() / "shot.png";
    // Three bytes for each of the 20 × 20 pixels, 1200 in all.
    platform::testing::MediaFixtures::writePng(shot, 20, 20,
                                               std::vector<std::uint8_t>(20 * 20 * 3, 200));
    ASSERT_TRUE(camera->pick(shot));
    // The composer comes after the attempt to save the photo, not straight from the pick.
    f.waitFor([&f] { return f.composer() != nullptr; });
    auto composer = f.composer();
    ASSERT_TRUE(composer) << saves;
    EXPECT_EQ(composer->recordType, 1);
    // A failed save still opens the composer, but without a photo; the message checked below tells
    // the user why.
    EXPECT_EQ(composer->assets.get().size(), saves ? 1u : 0u);
    if (!saves) {
      const auto shown = f.driver.messages().texts();
      EXPECT_NE(std::find(shown.begin(), shown.end(), "照片处理失败!"), shown.end());
    }
  }
}

TEST(YQWriteRecordNavView, TheAlbumAllowsANinthPhotoAndRefusesATenth) {
  // Twelve photos, so that a tenth is there to be refused.
  ComposeFixture f({375, 667}, 12);
  platform::Permissions::shared().setPhotoLibrary(AuthorizationStatus::Authorized);
  f.menu->showForPicture();
  f.settle();
  f.driver.answerAlert("从相册选择");
  f.waitFor([&f] { return f.screen->presentedViewController() != nullptr; });
  auto picker = std::dynamic_pointer_cast<platform::PhotoPickerController>(
      f.screen->presentedViewController());
  ASSERT_TRUE(picker);
  const auto photos = f.photos();
  for (int i = 0; i < 9; ++i) picker->toggle(photos[i].localIdentifier);
  f.settle();
  EXPECT_EQ(picker->selectedAssets().size(), 9u);
  EXPECT_EQ(f.alertTitle(), "");
  // The tenth is turned away by an alert and the nine already chosen stay selected.
  picker->toggle(photos[9].localIdentifier);
  f.settle();
  EXPECT_EQ(picker->selectedAssets().size(), 9u);
  EXPECT_EQ(f.alertTitle(), "注意");
  EXPECT_EQ(f.driver.visibleAlert()->message(), "最多允许选择9张照片上传");
  // The alert is answered first, so that the picker is in front again when it finishes.
  f.driver.answerAlert("确定");
  f.settle();
  picker->finish();
  f.settle();
  auto composer = f.composer();
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->recordType, 1);
  EXPECT_EQ(composer->assets.get(),
            std::vector<platform::PhotoAsset>(photos.begin(), photos.begin() + 9));
  // The menu's own list is emptied once the composer has the photos, so they cannot turn up in the
  // next record.
  EXPECT_TRUE(f.menu->assets.empty());
}

TEST(YQWriteRecordNavView, ALibraryVideoOfFiveHundredMebibytesPassesAndOneByteMoreIsRefused) {
  // The limit is inclusive: 500 × 1024 × 1024 = 524288000 bytes pass, 524288001 do not.
  for (std::uintmax_t extra : {0, 1}) {
    ComposeFixture f({375, 667}, 0);
    f.menu->showForVideo();
    f.settle();
    f.driver.answerAlert("本地视频");
    f.settle();
    auto library = std::dynamic_pointer_cast<platform::ImagePickerController>(
        f.screen->presentedViewController());
    ASSERT_TRUE(library);
    EXPECT_EQ(library->mediaTypes(),
              std::vector<std::string>{platform::ImagePickerController::kMediaTypeMovie});
    EXPECT_EQ(library->videoQuality(), platform::ImagePickerVideoQuality::Type640x480);
    // A sparse file takes no room on the disk.
    const auto big = f.home.path() / "big.mov";
    { std::ofstream(big).put('\0'); }
    // resize_file needs an existing file, which is why one byte is written first.
    std::filesystem::resize_file(big, 500ull * 1024 * 1024 + extra);
    platform::PickedMedia media;
    media.mediaType = platform::ImagePickerController::kMediaTypeMovie;
    media.mediaURL = big;
    // Calls the menu's picker callback directly, so the size check is met by a file that holds no
    // movie.
    f.menu->imagePickerDidFinishPicking(*library, media);
    f.settle();
    f.settle();
    if (extra == 0) {
      auto composer = f.composer();
      ASSERT_TRUE(composer);
      EXPECT_EQ(composer->recordType, 2);
      // The composer is given the picked file's own path.
      EXPECT_EQ(composer->fileUrl, big);
    } else {
      EXPECT_FALSE(f.composer());
      const auto shown = f.driver.messages().texts();
      EXPECT_NE(std::find(shown.begin(), shown.end(), "视频最大允许500M！"), shown.end());
      f.settle();
      EXPECT_FALSE(f.screen->presentedViewController());
    }
  }
}

TEST(YQWriteRecordNavView, TheLastTakeIsOfferedOnlyWhileUnpublishedAndItsFileExists) {
  struct Case {
    bool flag;
    bool file;
    bool offered;
  };
  // The flag and the file are both needed: either one missing leads straight to the recorder,
  // without a sheet.
  for (const Case& c :
       {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    ComposeFixture f({375, 667}, 0);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(YQUploadManager::kAudioNotPublishedKey, c.flag);
    // Stored in every row, so the duration alone does not cause the offer.
    defaults.setString(YQWriteRecordNavView::kAudioDurationKey, "01:02");
    if (c.file) {
      std::filesystem::create_directories(YQWriteRecordNavView::lastRecordingFile().parent_path());
      platform::testing::MediaFixtures::writeMp3(YQWriteRecordNavView::lastRecordingFile(), 1);
    }
    f.menu->showForAudio();
    f.settle();
    if (!c.offered) {
      EXPECT_TRUE(f.recorderOf<YQRecordAudioViewController>());
      continue;
    }
    EXPECT_EQ(f.alertActions(), (std::vector<std::string>{"录音", "选择上次的录音", "取消"}));
    f.driver.answerAlert("选择上次的录音");
    f.settle();
    auto composer = f.composer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->recordType, 3);
    EXPECT_EQ(composer->fileUrl, YQWriteRecordNavView::lastRecordingFile());
    // The duration is the stored text, whatever the length of the file written above.
    EXPECT_EQ(composer->durationFormat, "01:02");
  }
}

TEST(YQWriteRecordNavView, ANewTakeIsRememberedAsUnpublishedAndOpensTheAudioComposer) {
  ComposeFixture f({375, 667}, 0);
  auto composer = f.openComposer(3);
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->recordType, 3);
  EXPECT_EQ(composer->durationFormat, "00:02");
  auto& defaults = platform::UserDefaults::standard();
  // Set as soon as the take reaches the composer. The flag and the duration are what the menu
  // reads when it next offers the last take, so a take left unpublished can be picked up again.
  EXPECT_TRUE(defaults.boolForKey(YQUploadManager::kAudioNotPublishedKey));
  EXPECT_EQ(defaults.stringForKey(YQWriteRecordNavView::kAudioDurationKey), "00:02");
}

TEST(YQWriteRecordNavView, ARecorderWithoutAFileOnlyCloses) {
  ComposeFixture f({375, 667}, 0);
  f.menu->showForAudio();
  f.settle();
  auto recorder = f.recorderOf<YQRecordAudioViewController>();
  ASSERT_TRUE(recorder);
  // Plays the recorder's part with an empty path and duration: the menu closes the recorder and
  // opens no composer.
  f.menu->didRecordAudioViewController(*recorder, {}, "");
  f.settle();
  EXPECT_FALSE(f.screen->presentedViewController());
}

TEST(YQWriteRecordNavView, PassesThePublishOutcomeOnAndNothingForAnAbandonedComposer) {
  ComposeFixture f({375, 667}, 0);
  auto listener = std::make_shared<Listener>();
  f.menu->setDelegate(listener);
  auto composer = f.openComposer(0);
  ASSERT_TRUE(composer);
  // Reports both outcomes by hand, without a service, to show that the menu passes a failure on as
  // well as a success.
  composer->reportCommit(true);
  composer->reportCommit(false);
  EXPECT_EQ(listener->outcomes, (std::vector<bool>{true, false}));
  composer->cancelAction();
  f.settle();
  f.driver.answerAlert("放弃");
  f.settle();
  EXPECT_FALSE(f.composer());
  // Still the two from above: giving up is neither a success nor a failure, so the listener hears
  // nothing.
  EXPECT_EQ(listener->outcomes.size(), 2u);
}

}  // namespace
