/*
 * Draws barcodes into picture files, shows them to a simulated camera and checks what the metadata
 * output reads from them. The fixture wires camera input, session and metadata output once; a scan
 * then sets the scene, runs the session while the main queue's time is advanced, and returns what
 * the collector holds. Deliveries pile up in the collector, so a test that scans twice has to
 * replace it or know that the first scan left it empty. The last test calls the reader directly on
 * raw pixels, without a session.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "CaptureTestSupport.h"
#include "platform/media/CameraScene.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CodeReader.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"

using namespace platform;
using capturetest::CodeCollector;
using platform::testing::MediaControls;
using platform::testing::MediaFixtures;

namespace {

// The types in the order the scanner asks for them.
const std::vector<MetadataObjectType> kScannerTypes = {
    MetadataObjectType::QRCode, MetadataObjectType::EAN8,   MetadataObjectType::EAN13,
    MetadataObjectType::Code39, MetadataObjectType::Code93, MetadataObjectType::Code39Mod43,
    MetadataObjectType::Code128};

class CodeReadingTest : public ::testing::Test {
 protected:
  // Permission comes before the device input is made, and the delegate is in place before the
  // output joins the session. The members used here already exist, since their initializers run
  // before this body.
  CodeReadingTest() {
    capturetest::allowCameraAndMicrophone();
    session->addInput(CaptureDeviceInput::deviceInputWithDevice(
        CaptureDevice::defaultDeviceWithMediaType(MediaType::Video)));
    collector = std::make_shared<CodeCollector>(scanQueue);
    metadata->setMetadataObjectsDelegate(collector, scanQueue);
    session->addOutput(metadata);
    metadata->setMetadataObjectTypes(kScannerTypes);
  }
  // Runs before the members are destroyed, so the session stops while its collector and queue
  // still exist, even when a failed assertion left a test early.
  ~CodeReadingTest() override { session->stopRunning(); }

  // Shows `picture` to the back camera and scans for `seconds`.
  std::vector<std::vector<MetadataObject>> scan(const std::filesystem::path& picture,
                                                double seconds = 0.2) {
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function with
    // a result does not allow.
    EXPECT_TRUE(MediaControls::setCameraScene(DevicePosition::Back, picture));
    session->startRunning();
    queue.advance(seconds);
    session->stopRunning();
    // Returns whatever the current collector has gathered, earlier scans included, not just this
    // scan's share.
    return collector->deliveries();
  }

  // Declared first and so destroyed last: the folder that holds the pictures outlives the session
  // that shows them.
  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
  std::shared_ptr<SerialQueue> scanQueue = std::make_shared<SerialQueue>("com.shuyawu.qrcode");
  std::shared_ptr<CaptureSession> session = std::make_shared<CaptureSession>();
  std::shared_ptr<CaptureMetadataOutput> metadata = std::make_shared<CaptureMetadataOutput>();
  std::shared_ptr<CodeCollector> collector;
};

TEST_F(CodeReadingTest, ReadsEachFixtureCodeFromRealPixels) {
  struct Case {
    std::string file;
    std::string format;
    std::string text;
    MetadataObjectType type;
    MediaFixtures::CodeBox box;
  };
  // The last digit of an EAN text is a check digit, so a changed number needs a new one. For
  // 96385074 the weights 3 and 1 alternate: 27 + 6 + 9 + 8 + 15 + 0 + 21 = 86, and 4 brings it to
  // 90.
  const std::vector<Case> cases = {
      {"qr.png",
       "QR",
       "https://qr.syw.example/books?channel_id=12",
       MetadataObjectType::QRCode,
       {100, 200, 400, 400}},
      {"isbn.png", "EAN-13", "9787535342690", MetadataObjectType::EAN13, {60, 300, 480, 200}},
      {"isbn.jpg", "EAN-13", "9787020024759", MetadataObjectType::EAN13, {60, 300, 480, 200}},
      {"code128.png",
       "Code 128",
       "SYW-2024-0001",
       MetadataObjectType::Code128,
       {40, 300, 520, 200}},
      {"ean8.png", "EAN-8", "96385074", MetadataObjectType::EAN8, {100, 300, 400, 200}},
      {"code39.png", "Code 39", "SYW39", MetadataObjectType::Code39, {40, 300, 520, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto picture = home.path() / c.file;
    MediaFixtures::writeCodePicture(picture, 600, 800, c.format, c.text, c.box);
    auto deliveries = scan(picture);
    ASSERT_FALSE(deliveries.empty());
    // One object although seven types are asked for: a code must not be reported under a second
    // type as well. It also guards the [0] below.
    ASSERT_EQ(deliveries.back().size(), 1u);
    EXPECT_EQ(deliveries.back()[0].type, c.type);
    EXPECT_EQ(deliveries.back()[0].stringValue, c.text);
    EXPECT_FALSE(collector->offQueue()) << "delivered on the delegate's queue";
    // With the old collector, back() could still hold this case's code when the next picture is
    // not read at all. The new one has to be registered too, or the output would go on filling the
    // old one.
    collector = std::make_shared<CodeCollector>(scanQueue);
    metadata->setMetadataObjectsDelegate(collector, scanQueue);
  }
}

TEST_F(CodeReadingTest, ACodeThatStaysInViewIsDeliveredAgain) {
  const auto picture = home.path() / "qr.png";
  MediaFixtures::writeCodePicture(picture, 600, 800, "QR", "syw://yw/course/preview?course_id=3",
                                  {100, 200, 400, 400});
  ASSERT_TRUE(MediaControls::setCameraScene(DevicePosition::Back, picture));
  session->startRunning();
  // Frame after frame, each read before the next comes (a slow reader skips frames).
  for (std::size_t frame = 1; frame <= 3; ++frame) {
    queue.advance(1.0 / 30);
    // Waits for the delivery that belongs to this step before time moves on. One long advance, as
    // in scan(), would not show that the code came again for a later frame.
    EXPECT_TRUE(queue.runUntil([&] { return collector->deliveries().size() >= frame; }));
  }
  session->stopRunning();
  EXPECT_GE(collector->deliveries().size(), 3u);
}

TEST_F(CodeReadingTest, APictureWithoutACodeDeliversNothing) {
  const auto picture = home.path() / "page.png";
  MediaFixtures::writeCodePicture(picture, 600, 800, "", "", {});
  EXPECT_TRUE(scan(picture, 0.5).empty());
}

TEST_F(CodeReadingTest, TypesNotAskedForAreNotDelivered) {
  // Replaces the fixture's seven types. The picture holds a sound QR code, so an empty result
  // comes from the type filter alone.
  metadata->setMetadataObjectTypes({MetadataObjectType::EAN13, MetadataObjectType::Code128});
  const auto picture = home.path() / "qr.png";
  MediaFixtures::writeCodePicture(picture, 600, 800, "QR", "hello", {100, 200, 400, 400});
  EXPECT_TRUE(scan(picture, 0.5).empty());
}

TEST_F(CodeReadingTest, OnlyTheRectangleOfInterestIsRead) {
  // The code lies in the lower half of the picture; the scan window is in the upper half.
  const auto picture = home.path() / "low.png";
  // The code covers x 120 to 600 and y 900 to 1120 in pixels of the upright picture.
  MediaFixtures::writeCodePicture(picture, 720, 1280, "EAN-13", "9787535342690",
                                  {120, 900, 480, 220});
  session->setSessionPreset(SessionPreset::Hd1280x720);
  auto preview = CaptureVideoPreviewLayer::layerWithSession(session);
  preview->setVideoGravity(VideoGravity::ResizeAspectFill);
  preview->setFrame({{0, 0}, {360, 640}});
  const Rect window{{30, 100}, {300, 200}};
  // Convert only after preset, gravity and frame are set, since the result depends on them. The
  // layer shows 2 pixels per point, so this window covers y 200 to 600 in the picture, well above
  // the code.
  metadata->setRectOfInterest(preview->metadataOutputRectOfInterestForRect(window));
  EXPECT_TRUE(scan(picture, 0.5).empty());

  // y 430 to 590 in points is 860 to 1180 in pixels, and x 30 to 330 is 60 to 660, so the whole
  // code lies inside.
  const Rect lower{{30, 430}, {300, 160}};
  metadata->setRectOfInterest(preview->metadataOutputRectOfInterestForRect(lower));
  auto deliveries = scan(picture, 0.2);
  ASSERT_FALSE(deliveries.empty());
  // The collector is the same as for the first scan, which left it empty, so entry 0 comes from
  // the lower window.
  EXPECT_EQ(deliveries[0][0].stringValue, "9787535342690");
}

TEST_F(CodeReadingTest, ARotatedOrCutCodeBehavesAsInFrontOfACamera) {
  // Half of an EAN-13 code is out of the picture: nothing can be read.
  const auto cut = home.path() / "cut.png";
  // The box runs from x 340 to 820 in a picture 600 wide, so 260 of the code's 480 pixels remain.
  MediaFixtures::writeCodePicture(cut, 600, 800, "EAN-13", "9787535342690", {340, 300, 480, 200});
  EXPECT_TRUE(scan(cut, 0.3).empty());
}

TEST_F(CodeReadingTest, WithoutACameraNothingIsRead) {
  const auto picture = home.path() / "qr.png";
  MediaFixtures::writeCodePicture(picture, 600, 800, "QR", "hello", {100, 200, 400, 400});
  // Takes out the one input the fixture added. The scene can still be set, because it belongs to
  // the camera position and not to the session.
  session->removeInput(session->inputs().at(0));
  EXPECT_TRUE(scan(picture, 0.3).empty());
}

}  // namespace

namespace {

// The pictures and clip that ship for the program's "camera" command.
class SampleCameraFixturesTest : public CodeReadingTest {
 protected:
  // Built from the SYW_SOURCE_DIR macro, so these tests read the source tree, not the temporary
  // home.
  std::filesystem::path sample = std::filesystem::path(SYW_SOURCE_DIR) / "resources/sample/camera";
};

TEST_F(SampleCameraFixturesTest, TheShippedCodesReadAsTheyShould) {
  const auto isbn = scan(sample / "isbn-9787535342690.png");
  ASSERT_FALSE(isbn.empty());
  EXPECT_EQ(isbn.back()[0].type, MetadataObjectType::EAN13);
  EXPECT_EQ(isbn.back()[0].stringValue, "9787535342690");

  // Without a fresh collector, the ISBN from the first scan would satisfy the check that something
  // was read.
  collector = std::make_shared<CodeCollector>(scanQueue);
  metadata->setMetadataObjectsDelegate(collector, scanQueue);
  const auto qr = scan(sample / "qr-channel-1.png");
  ASSERT_FALSE(qr.empty());
  EXPECT_EQ(qr.back()[0].type, MetadataObjectType::QRCode);
  EXPECT_EQ(qr.back()[0].stringValue, "https://www.syw.example/syw/channel/1");
}

TEST_F(SampleCameraFixturesTest, TheShippedClipHasPicturesAndSound) {
  std::string reason;
  auto scene = CameraScene::open(sample / "clip-with-sound.mp4", reason);
  ASSERT_TRUE(scene) << reason;
  EXPECT_FALSE(scene->isStill());
  auto microphone = CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio);
  // The same clip serves as the microphone's sound, so it needs an audio track besides its moving
  // pictures.
  EXPECT_TRUE(microphone->setSoundFile(sample / "clip-with-sound.mp4"));
}

}  // namespace

// zxing-cpp's Aztec reader throws std::out_of_range on this noise (60 × 4 pixels): the reader
// catches it, and such a frame holds no code.
TEST(CodeReaderTest, AFrameTheReaderFailsOnHoldsNoCode) {
  constexpr int kWidth = 60;
  constexpr int kHeight = 4;
  // The standard fixes mt19937's sequence, so seed 30 gives the same bytes everywhere. Another
  // seed, size or fill order makes other noise, which may not reach the failure at all.
  std::mt19937 noise(30);
  std::vector<std::uint8_t> frame(kWidth * kHeight * 4);
  for (auto& byte : frame) byte = static_cast<std::uint8_t>(noise() & 0xFF);
  std::vector<MetadataObjectType> types = kScannerTypes;
  types.push_back(MetadataObjectType::Aztec);
  EXPECT_TRUE(
      CodeReader::read(frame.data(), kWidth, kHeight, kWidth * 4, {0, 0, 1, 1}, types).empty());
  // Aztec alone, so that the outcome does not hang on the other formats being tried with it. An
  // exception that got out of either call would fail the test.
  EXPECT_TRUE(CodeReader::read(frame.data(), kWidth, kHeight, kWidth * 4, {0, 0, 1, 1},
                               {MetadataObjectType::Aztec})
                  .empty());
}
