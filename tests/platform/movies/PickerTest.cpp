/*
 * Checks the two picker controllers and the grid they show against a library of twelve small
 * pictures and one movie. The tests choose by toggling names or by sending a touch to a grid cell,
 * then read the outcome from the picker's selection or from a delegate that records it. The photo
 * picker gathers a selection and hands it over on finish, while the image picker delivers on the
 * tap itself. Movies reach the image picker's grid after a probe that answers through the main
 * queue, so its tests run that queue before they look for a cell.
 */
#include <gtest/gtest.h>

#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/draw/Renderer.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoGridCell.h"
#include "platform/ui/PhotoGridView.h"
#include "platform/ui/PhotoPickerController.h"

using namespace platform;
using platform::testing::MediaFixtures;

namespace {

// Allows a selection while fewer than nine are chosen, as the compose menu does.
struct NineAtMost : PhotoPickerControllerDelegate {
  // Asked before the selection changes, so the size seen here leaves out the asset in question:
  // with eight chosen a ninth passes, with nine a tenth is refused. Refused requests count in
  // asked as well.
  bool photoPickerShouldSelectAsset(PhotoPickerController& picker, const PhotoAsset&) override {
    ++asked;
    if (picker.selectedAssets().size() >= 9) {
      ++refused;
      return false;
    }
    return true;
  }
  void photoPickerDidFinishPicking(PhotoPickerController&,
                                   const std::vector<PhotoAsset>& assets) override {
    picked = assets;
  }
  void photoPickerDidCancel(PhotoPickerController&) override { cancelled = true; }
  int asked = 0;
  int refused = 0;
  // Empty until finish is reported, which keeps "not finished" apart from "finished with nothing
  // chosen".
  std::optional<std::vector<PhotoAsset>> picked;
  bool cancelled = false;
};

// Keeps the latest delivery. A test that expects no further one resets picked first, or the
// earlier delivery would still be there.
struct PickedOne : ImagePickerControllerDelegate {
  void imagePickerDidFinishPicking(ImagePickerController&, const PickedMedia& media) override {
    picked = media;
  }
  std::optional<PickedMedia> picked;
};

class PickerTest : public ::testing::Test {
 protected:
  PickerTest() {
    std::filesystem::create_directories(folder);
    Permissions::shared().setPhotoLibrary(AuthorizationStatus::Authorized);
    std::vector<std::uint8_t> grey(16 * 16 * 3, 128);
    for (int i = 1; i <= 12; ++i) {
      char name[32];
      // The leading zero keeps name order equal to number order; without it photo-10 would sort
      // before photo-2.
      std::snprintf(name, sizeof name, "photo-%02d.png", i);
      MediaFixtures::writePng(folder / name, 16, 16, grey);
    }
    // Sorts after the photo- names, so a listing of both kinds ends with the movie.
    MediaFixtures::writeMp4(folder / "video.mp4", 1, 160, 120);
    PhotoLibrary::shared().setFolder(folder);
  }
  platform::testing::TestHome home;
  std::filesystem::path folder = home.path() / "photos";
};

TEST_F(PickerTest, TheMultiPhotoPickerAsksBeforeEachSelectionAndHandsTheChoiceOverInOrder) {
  auto picker = PhotoPickerController::make();
  auto delegate = std::make_shared<NineAtMost>();
  picker->setPickerDelegate(delegate);
  ASSERT_EQ(picker->assets().size(), 12u) << "pictures only";
  auto preselected = PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers({"photo-03.png"});
  PhotoAsset gone;
  // A stale choice: the folder holds no file of this name, so setSelectedAssets leaves it out.
  gone.localIdentifier = "deleted.png";
  preselected.push_back(gone);
  picker->setSelectedAssets(preselected);
  ASSERT_EQ(picker->selectedAssets().size(), 1u) << "what is no longer in the library drops";

  // photo-03.png is missing from these names because it is chosen already, and toggling it would
  // unchoose it. One preselected and seven toggled make eight.
  for (const char* name : {"photo-01.png", "photo-02.png", "photo-04.png", "photo-05.png",
                           "photo-06.png", "photo-07.png", "photo-08.png"}) {
    ASSERT_TRUE(picker->toggle(name));
  }
  EXPECT_EQ(picker->selectedAssets().size(), 8u);
  ASSERT_TRUE(picker->toggle("photo-09.png")) << "a ninth may be chosen";
  EXPECT_EQ(picker->selectedAssets().size(), 9u);
  picker->toggle("photo-10.png");
  EXPECT_EQ(picker->selectedAssets().size(), 9u) << "a tenth is refused";
  EXPECT_EQ(delegate->refused, 1);
  picker->toggle("photo-01.png");  // unchoosing asks nothing
  // Seven toggles in the loop, the ninth choice and the refused tenth make nine questions. Neither
  // the preselection nor the unchoosing added one.
  EXPECT_EQ(delegate->asked, 9);
  EXPECT_FALSE(picker->toggle("video.mp4")) << "not listed";

  picker->finish();
  ASSERT_TRUE(delegate->picked);
  // Nine chosen less photo-01.png leaves eight, in the order of choosing: the preselected 03
  // first, then 02, and 09 last.
  ASSERT_EQ(delegate->picked->size(), 8u);
  EXPECT_EQ((*delegate->picked)[0].localIdentifier, "photo-03.png");
  EXPECT_EQ((*delegate->picked)[1].localIdentifier, "photo-02.png");
  EXPECT_EQ(delegate->picked->back().localIdentifier, "photo-09.png");
  picker->cancel();
  EXPECT_TRUE(delegate->cancelled);
}

TEST_F(PickerTest, TheGridCellsCarryTheFileNamesAndAnswerTaps) {
  auto picker = PhotoPickerController::make();
  auto delegate = std::make_shared<NineAtMost>();
  picker->setPickerDelegate(delegate);
  // The grid is looked for as the last subview of the top controller's view. The cast gives null
  // if another kind of view sits there, and the assertion below stops the test before it is used.
  auto grid = std::dynamic_pointer_cast<PhotoGridView>(
      picker->topViewController()->view()->subviews().back());
  ASSERT_TRUE(grid);
  // White behind the grid: the screen the picker covers does not show through.
  EXPECT_EQ(picker->topViewController()->view()->backgroundColor(), Color::white());
  auto cell = grid->cellOf("photo-05.png");
  ASSERT_TRUE(cell);
  // The tap is followed both ways: from the cell to the picker's selection, and back to the cell,
  // which must show itself selected.
  cell->sendActions(ControlEventTouchUpInside);
  ASSERT_EQ(picker->selectedAssets().size(), 1u);
  EXPECT_EQ(picker->selectedAssets()[0].localIdentifier, "photo-05.png");
  EXPECT_TRUE(cell->isSelected());
}

// A cell is filled with its picture, cut to the square, as a phone's picker shows it: a 1 × 4
// picture was a speck under its file name, drawn in white on white.
TEST_F(PickerTest, ACellIsFilledWithItsPictureAndAMovieCellNamesItsFileReadably) {
  std::vector<std::uint8_t> red;
  // Four pixels of three bytes each, which the size 1 x 4 stacks in one column.
  for (int i = 0; i < 4; ++i) red.insert(red.end(), {220, 30, 30});
  MediaFixtures::writePng(folder / "thin.jpg", 1, 4, red);  // a JPEG, by its name
  const auto assets = PhotoLibrary::shared().fetchAssetsWithLocalIdentifiers({"thin.jpg"});
  ASSERT_EQ(assets.size(), 1u);
  PhotoGridCell cell(assets[0]);
  // No grid lays this cell out, so the test sets the frame and calls layoutSubviews itself, in
  // that order, as the layout depends on the size.
  cell.setFrame({0, 0, 90, 90});
  cell.layoutSubviews();
  EXPECT_FALSE(cell.currentTitle()) << "no file name over the picture";
  Renderer renderer;
  // At scale 2 the cell of 90 x 90 points is drawn 180 pixels wide.
  const auto drawn = renderer.drawView(cell, 2);
  ASSERT_EQ(drawn.width, 180);
  int redPixels = 0;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      const auto p = drawn.pixel(x, y);
      // The top byte is red, then come green and blue. The bounds are loose around the written
      // 220, 30, 30, yet white left uncovered would fail on green and blue. Each comparison adds 0
      // or 1 to the count.
      redPixels += (p >> 24) > 180 && ((p >> 16) & 0xff) < 80 && ((p >> 8) & 0xff) < 80;
    }
  }
  EXPECT_EQ(redPixels, 180 * 180) << "the picture fills the whole cell";

  // Chosen second: a badge says so, the picture still fills the rest.
  cell.setPlace(2);
  EXPECT_TRUE(cell.isSelected());
  EXPECT_EQ(cell.shownTexts(), std::vector<std::string>{}) << "the button shows no title";
  const auto chosen = renderer.drawView(cell, 2);
  EXPECT_NE(chosen, drawn);
  // This pixel lies near a corner that the badge leaves free, so it must match the drawing made
  // before the cell was chosen.
  EXPECT_EQ(chosen.pixel(10, 170), drawn.pixel(10, 170));
  cell.setPlace(std::nullopt);
  EXPECT_FALSE(cell.isSelected());
  // Clearing the place has to undo the badge completely: the drawing equals the first one again.
  EXPECT_EQ(renderer.drawView(cell, 2), drawn);

  // A movie has no picture here: its name in white on a dark cell.
  PhotoAsset movie;
  // Filled in by hand and never probed: name, kind and file are enough for the cell to show its
  // title.
  movie.localIdentifier = "video.mp4";
  movie.mediaType = PhotoAsset::Kind::Video;
  movie.file = folder / "video.mp4";
  PhotoGridCell movieCell(movie);
  EXPECT_EQ(movieCell.currentTitle(), "video.mp4");
  ASSERT_TRUE(movieCell.backgroundColor());
  EXPECT_EQ(movieCell.currentTitleColor(), Color::white());
  // One channel is enough here: a low red value already rules out a white cell behind the white
  // title.
  EXPECT_LT(movieCell.backgroundColor()->red, 0.3);
}

TEST_F(PickerTest, TheImagePickerPicksMoviesFromTheLibrary) {
  auto picker = ImagePickerController::make();
  auto delegate = std::make_shared<PickedOne>();
  picker->setPickerDelegate(delegate);
  picker->setSourceType(ImagePickerSource::PhotoLibrary);
  picker->setMediaTypes({ImagePickerController::kMediaTypeMovie});
  picker->setVideoQuality(ImagePickerVideoQuality::Type640x480);
  auto grid = std::dynamic_pointer_cast<PhotoGridView>(
      picker->topViewController()->view()->subviews().back());
  ASSERT_TRUE(grid);
  // The cell is added when the movie's probe answers on the main queue, so there is nothing to tap
  // until that queue has run.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !grid->assets().empty(); }));
  ASSERT_EQ(grid->assets().size(), 1u) << "movies only";
  grid->cellOf("video.mp4")->sendActions(ControlEventTouchUpInside);
  ASSERT_TRUE(delegate->picked);
  EXPECT_EQ(delegate->picked->mediaType, ImagePickerController::kMediaTypeMovie);
  EXPECT_EQ(delegate->picked->mediaURL, folder / "video.mp4");

  // Emptied so that the last check sees a delivery made by pick and not the movie tapped above.
  delegate->picked.reset();
  // The file exists and is a readable picture; it is turned down because the media types name
  // movies alone.
  EXPECT_FALSE(picker->pick(folder / "photo-01.png")) << "it takes no pictures now";
  EXPECT_FALSE(delegate->picked);
}

// The system's picker runs outside the application: it shows the person the whole library
// whatever the application itself may read, and hands over only what is picked.
TEST_F(PickerTest, TheImagePickerListsTheLibraryWithoutTheApplicationsAccess) {
  for (auto status : {AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied}) {
    // Set before the picker is made, so its listing is built without access from the start.
    Permissions::shared().setPhotoLibrary(status);
    auto picker = ImagePickerController::make();
    auto delegate = std::make_shared<PickedOne>();
    picker->setPickerDelegate(delegate);
    picker->setMediaTypes({ImagePickerController::kMediaTypeMovie});
    auto grid = std::dynamic_pointer_cast<PhotoGridView>(
        picker->topViewController()->view()->subviews().back());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !grid->assets().empty(); }));
    ASSERT_EQ(grid->assets().size(), 1u) << static_cast<int>(status);
    auto cell = grid->cellOf("video.mp4");
    ASSERT_TRUE(cell);
    cell->sendActions(ControlEventTouchUpInside);
    ASSERT_TRUE(delegate->picked);
    EXPECT_EQ(delegate->picked->mediaURL, folder / "video.mp4");
    // The application's own reading stays closed.
    EXPECT_TRUE(PhotoLibrary::shared().fetchAssets().empty());
  }
}

// A movie is probed off the main queue, by its container's header: its cell appears when the
// probe answers, and a picture saved under a movie's name never gets one.
TEST_F(PickerTest, MoviesAreProbedOffTheMainQueueAndOnlyMoviesShowAsMovies) {
  std::vector<std::uint8_t> grey(64 * 64 * 3, 128);
  // The name says movie but the content is a PNG, so this file has to fail its probe.
  MediaFixtures::writePng(folder / "clip.mp4", 64, 64, grey);
  auto picker = ImagePickerController::make();
  picker->setMediaTypes({ImagePickerController::kMediaTypeMovie});
  auto grid = std::dynamic_pointer_cast<PhotoGridView>(
      picker->topViewController()->view()->subviews().back());
  ASSERT_TRUE(grid);
  EXPECT_TRUE(grid->assets().empty()) << "nothing probed on the main queue";
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !grid->assets().empty(); }));
  // The wait above ends with the first cell. Running the queue until it is idle gives a late
  // answer for clip.mp4 the chance to arrive, where it would spoil the count below.
  MainQueue::shared().runUntilIdle();
  ASSERT_EQ(grid->assets().size(), 1u);
  EXPECT_EQ(grid->assets()[0].localIdentifier, "video.mp4");
  EXPECT_NEAR(grid->assets()[0].duration, 1, 0.1);
  EXPECT_EQ(grid->assets()[0].pixelWidth, 160);
  EXPECT_EQ(grid->cellOf("clip.mp4"), nullptr);
  EXPECT_FALSE(MovieAsset::movieWithURL(folder / "clip.mp4")->isReadable());
  EXPECT_FALSE(picker->pick(folder / "clip.mp4")) << "a picture is no movie";

  // Both kinds: the pictures at once, in the library's order, and the movie after its probe.
  picker->setMediaTypes(
      {ImagePickerController::kMediaTypeImage, ImagePickerController::kMediaTypeMovie});
  // Looked up afresh after the media types change, so the test does not rely on the picker keeping
  // the same grid.
  grid = std::dynamic_pointer_cast<PhotoGridView>(
      picker->topViewController()->view()->subviews().back());
  EXPECT_EQ(grid->assets().size(), 12u);
  // Twelve pictures and video.mp4 make 13; clip.mp4 counts neither as a movie nor as a picture.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return grid->assets().size() == 13; }));
  EXPECT_EQ(grid->assets()[11].localIdentifier, "photo-12.png");
  EXPECT_EQ(grid->assets()[12].localIdentifier, "video.mp4");
  EXPECT_TRUE(grid->cellOf("video.mp4")->frame().origin.y > 0) << "laid out in its place";
}

}  // namespace
