/*
 * Drives the image picker through simulated screen input and checks what reaches the form that
 * opened it. The form presents a picker with itself as delegate, the driver supplies a file in
 * place of a camera or library, and the delegate callback stores the result and dismisses the
 * picker. Each presentation or dismissal is followed by a one-second advance before the presented
 * controller is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

using namespace platform;

namespace {

const std::string kPhoto = std::string(SYW_SOURCE_DIR) + "/tests/platform/ui/fixtures/photo.png";

// A form that takes a photo as its avatar, as the screens do.
class AvatarForm : public ViewController, public ImagePickerControllerDelegate {
 public:
  void choose(ImagePickerSource source) {
    if (!ImagePickerController::isSourceTypeAvailable(source)) return;
    auto picker = ImagePickerController::make();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    // shared_from_this() needs the form to be owned by a shared_ptr already, which is why the
    // fixture builds it with make_shared.
    picker->setPickerDelegate(std::dynamic_pointer_cast<AvatarForm>(shared_from_this()));
    present(picker, true);
  }
  void imagePickerDidFinishPicking(ImagePickerController& picker,
                                   const PickedMedia& media) override {
    // The edited image wins when there is one; otherwise the original is kept, so avatar follows
    // whatever the picker could supply.
    avatar = media.editedImage ? media.editedImage : media.originalImage;
    crop = media.cropRect;
    picker.dismiss(true);
  }
  ImagePtr avatar;
  std::optional<Rect> crop;
};

class ImagePickerTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  ScreenDriver driver;
  // Declared before shown, whose initializer reads it; members are built in declaration order.
  std::shared_ptr<AvatarForm> form = std::make_shared<AvatarForm>();
  platform::testing::ShownScreen shown{form};
};

}  // namespace

TEST_F(ImagePickerTest, APickedPhotoArrivesCroppedToASquareAndThePickerGoes) {
  form->choose(ImagePickerSource::Camera);
  driver.advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<ImagePickerController>(shown.navigation()->presentedViewController()));
  EXPECT_NE(driver.findText("相机"), nullptr);
  // A file that is not an image is refused without calling the delegate, and the picker stays up
  // for the next pick.
  EXPECT_FALSE(driver.pickImage(std::string(SYW_SOURCE_DIR) + "/README.md"));
  EXPECT_EQ(form->avatar, nullptr);
  ASSERT_TRUE(driver.pickImage(kPhoto));
  driver.advance(1);
  ASSERT_TRUE(form->avatar);
  EXPECT_EQ(form->avatar->size(), (Size{80, 80}));  // the photo is 120 × 80
  // The square takes the shorter side, 80, and is centred on the longer one: x = (120 - 80) / 2 =
  // 20, y = 0.
  EXPECT_EQ(form->crop, (Rect{20, 0, 80, 80}));
  EXPECT_EQ(shown.navigation()->presentedViewController(), nullptr);
  EXPECT_EQ(driver.visibleScreen(), form);
}

TEST_F(ImagePickerTest, CancelDismissesWithoutAPhotoAndAMissingSourceOpensNothing) {
  form->choose(ImagePickerSource::PhotoLibrary);
  driver.advance(1);
  ASSERT_TRUE(driver.tap("取消"));
  driver.advance(1);
  EXPECT_EQ(shown.navigation()->presentedViewController(), nullptr);
  EXPECT_EQ(form->avatar, nullptr);

  ImagePickerController::setSourceTypeAvailable(ImagePickerSource::Camera, false);
  form->choose(ImagePickerSource::Camera);
  driver.advance(1);
  EXPECT_EQ(shown.navigation()->presentedViewController(), nullptr);
  // Even a valid photo is refused here, because no picker is up to receive it.
  EXPECT_FALSE(driver.pickImage(kPhoto));
}
