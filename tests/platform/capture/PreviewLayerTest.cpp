/*
 * Checks how the preview layer maps view rectangles to unit rectangles of the camera frame and
 * back, and what it reports about its camera. The mapping depends on the session's preset and on
 * the layer's gravity and frame, so the tests set these before converting. The frame lies on its
 * side: down in the view is along x in the frame, and right in the view is towards smaller y.
 */
#include <gtest/gtest.h>

#include "CaptureTestSupport.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"

using namespace platform;

namespace {

// The tolerance only absorbs floating-point rounding; a shift of a single pixel, about 0.0008 of
// 1280, would fail.
void expectNear(const NormalizedRect& got, const NormalizedRect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.width, want.width, 1e-9);
  EXPECT_NEAR(got.height, want.height, 1e-9);
}

TEST(PreviewLayerTest, ViewRectanglesBecomeTurnedUnitRectanglesOfTheFrame) {
  platform::testing::TestHome home;
  auto session = std::make_shared<CaptureSession>();
  session->setSessionPreset(SessionPreset::Hd1280x720);
  auto layer = CaptureVideoPreviewLayer::layerWithSession(session);
  layer->setVideoGravity(VideoGravity::ResizeAspectFill);
  // The upright picture is 720 × 1280: half of it fills a 360 × 640 layer exactly.
  layer->setFrame({{0, 0}, {360, 640}});
  // The top half of the view is the left half of the frame, which lies on its side.
  expectNear(layer->metadataOutputRectOfInterestForRect({{0, 0}, {360, 320}}), {0, 0, 0.5, 1});
  // The right half of the view is the top half of the frame.
  expectNear(layer->metadataOutputRectOfInterestForRect({{180, 0}, {180, 640}}), {0, 0, 1, 0.5});
  // x = 64 / 640 = 0.1 and width = 128 / 640 = 0.2. The y axis runs against the view's: y = 1 -
  // (36 + 72) / 360 = 0.7, and height = 72 / 360 = 0.2.
  expectNear(layer->metadataOutputRectOfInterestForRect({{36, 64}, {72, 128}}),
             {0.1, 0.7, 0.2, 0.2});

  // A taller layer: aspect fill cuts the sides off.
  layer->setFrame({{0, 0}, {375, 812}});
  const Rect window{{37.5, 164}, {300, 300}};
  const auto interest = layer->metadataOutputRectOfInterestForRect(window);
  const auto back = layer->rectForMetadataOutputRectOfInterest(interest);
  EXPECT_NEAR(back.origin.x, window.origin.x, 1e-9);
  EXPECT_NEAR(back.origin.y, window.origin.y, 1e-9);
  EXPECT_NEAR(back.size.width, window.size.width, 1e-9);
  EXPECT_NEAR(back.size.height, window.size.height, 1e-9);
  // Filling the height takes a scale of 812 / 1280 = 0.634, which makes the picture 456.75 points
  // wide. The window's 300 points are then about 0.657 of it, less than the 0.8 they are of the
  // layer.
  EXPECT_LT(interest.height, 300.0 / 375) << "the picture is wider than the layer";
}

TEST(PreviewLayerTest, TheDumpNamesTheCameraAndWhatItSees) {
  platform::testing::TestHome home;
  capturetest::allowCameraAndMicrophone();
  const auto picture = home.path() / "isbn.png";
  platform::testing::MediaFixtures::writeCodePicture(picture, 300, 300, "EAN-13", "9787535342690",
                                                     {10, 100, 280, 100});
  platform::testing::MediaControls::setCameraScene(DevicePosition::Front, picture);
  auto session = std::make_shared<CaptureSession>();
  auto layer = CaptureVideoPreviewLayer::layerWithSession(session);
  std::vector<std::string> facts;
  layer->describe(facts);
  // The layer was made before the session had an input. It is not made again below, so its
  // description has to follow the session as it changes.
  EXPECT_NE(std::find(facts.begin(), facts.end(), "no camera"), facts.end());
  session->addInput(CaptureDeviceInput::deviceInputWithDevice(
      CaptureDevice::cameraWithPosition(DevicePosition::Front)));
  // Emptied so that the second search cannot match a line of the first description.
  facts.clear();
  layer->describe(facts);
  EXPECT_NE(std::find(facts.begin(), facts.end(), "camera=front:isbn.png"), facts.end());
}

}  // namespace
