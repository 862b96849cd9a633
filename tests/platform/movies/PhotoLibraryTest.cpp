/*
 * Drives the shared photo library against a temporary folder: the fixture writes two pictures, a
 * movie and a text file there, grants access and points the library at the folder. Listing and
 * image requests return their results directly, movie probes answer through the main queue, and
 * saving and authorization answer on another thread through callbacks that the tests turn into
 * futures. The library and the permissions are process-wide, so what one test changes in them
 * stays until the next fixture sets it again. The last test needs no assets and makes do with a
 * temporary home.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <optional>

#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using namespace platform;
using platform::testing::MediaFixtures;

namespace {

class PhotoLibraryTest : public ::testing::Test {
 protected:
  PhotoLibraryTest() {
    // std::ofstream creates no missing folders, so the directory comes before the files.
    std::filesystem::create_directories(folder);
    Permissions::shared().setPhotoLibrary(AuthorizationStatus::Authorized);
    // Three bytes a pixel without row padding: 40 x 20 x 3 = 2400 bytes. Setting each third byte
    // from 0 on to 255 leaves pure red, which rgbAt gives back as 0xff0000.
    std::vector<std::uint8_t> red(40 * 20 * 3, 0);
    for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
    // Written before a-page.jpg, so a listing in order of creation would not pass for one in order
    // of name.
    MediaFixtures::writePng(folder / "b-red.png", 40, 20, red);
    MediaFixtures::writeCodePicture(folder / "a-page.jpg", 60, 80, "", "", {});
    MediaFixtures::writeMp4(folder / "c-clip.mp4", 1, 160, 120);
    // The listing has to pass over this one: four files lie in the folder, three count as assets.
    std::ofstream(folder / "notes.txt") << "not a photo";
    library.setFolder(folder);
  }
  struct Saved {
    bool success;
    std::optional<Error> error;
    std::string identifier;
    bool onMain;
  };
  // The callback holds the promise by reference, so the promise must outlive the save; the tests
  // ensure it by blocking on the future first. A promise takes one value, so a second call would
  // throw std::future_error. The thread is noted inside the callback, where alone it can be known.
  static std::function<void(bool, const std::optional<Error>&, const std::string&)> into(
      std::promise<Saved>& promise) {
    return [&promise](bool success, const std::optional<Error>& error, const std::string& id) {
      promise.set_value({success, error, id, MainQueue::shared().isMainThread()});
    };
  }

  // Declared before folder, whose initializer calls home.path(): members are built in the order of
  // their declaration.
  platform::testing::TestHome home;
  std::filesystem::path folder = home.path() / "photos";
  PhotoLibrary& library = PhotoLibrary::shared();
};

TEST_F(PhotoLibraryTest, ListsThePicturesAndMoviesOfItsFolderInNameOrder) {
  const auto all = library.fetchAssets();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].localIdentifier, "a-page.jpg");
  EXPECT_EQ(all[1].localIdentifier, "b-red.png");
  EXPECT_EQ(all[2].localIdentifier, "c-clip.mp4");
  EXPECT_EQ(all[2].mediaType, PhotoAsset::Kind::Video);
  // A movie's length comes from its probe, on the main queue.
  std::optional<PhotoAsset> probed;
  // An empty optional is an answer too, so the wait turns on a flag of its own and the result is
  // checked afterwards.
  bool answered = false;
  library.probeMovie(all[2], [&](const std::optional<PhotoAsset>& movie) {
    EXPECT_TRUE(platform::isMainThread());
    probed = movie;
    answered = true;
  });
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return answered; }));
  ASSERT_TRUE(probed);
  EXPECT_NEAR(probed->duration, 1, 0.1);
  EXPECT_EQ(probed->pixelWidth, 160);
  EXPECT_EQ(library.fetchAssets(PhotoAsset::Kind::Image).size(), 2u);
  EXPECT_EQ(library.fetchAssets(PhotoAsset::Kind::Video).size(), 1u);

  // An unknown name and a path that climbs out of the folder are passed over without an error, and
  // the one real name remains.
  const auto found = library.fetchAssetsWithLocalIdentifiers({"c-clip.mp4", "gone.png", "../x"});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, folder / "c-clip.mp4");

  // The folder is still set, so this empty listing comes from the refusal alone. The next check
  // turns it round: access is back and the folder is gone.
  Permissions::shared().setPhotoLibrary(AuthorizationStatus::Denied);
  EXPECT_TRUE(library.fetchAssets().empty()) << "nothing without the user's leave";
  library.setFolder(std::nullopt);
  Permissions::shared().setPhotoLibrary(AuthorizationStatus::Authorized);
  EXPECT_TRUE(library.fetchAssets().empty()) << "no folder, no photos";
}

TEST_F(PhotoLibraryTest, SavingMakesANewAssetAndReportsOnTheLibrarysQueue) {
  std::promise<Saved> image;
  library.saveImageData(MediaFixtures::read(folder / "b-red.png"), into(image));
  // This blocks the main thread without running its queue. It works because the callback comes on
  // another thread; one posted to the main queue would never arrive.
  const auto saved = image.get_future().get();
  ASSERT_TRUE(saved.success);
  EXPECT_FALSE(saved.onMain);
  EXPECT_EQ(saved.identifier, "IMG_0001.png");
  const auto fetched = library.fetchAssetsWithLocalIdentifiers({saved.identifier});
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].mediaType, PhotoAsset::Kind::Image);

  std::promise<Saved> movie;
  library.saveVideoAtFileURL(folder / "c-clip.mp4", into(movie));
  const auto savedMovie = movie.get_future().get();
  ASSERT_TRUE(savedMovie.success);
  // Numbered 1 although a picture was saved just before: movies and pictures count separately.
  EXPECT_EQ(savedMovie.identifier, "VID_0001.mp4");
  // c-clip.mp4 and its saved copy: saving leaves the source in place.
  EXPECT_EQ(library.fetchAssets(PhotoAsset::Kind::Video).size(), 2u);

  std::promise<Saved> bad;
  // Bytes that do not decode still get their callback, with an error set, so the caller is not
  // left waiting.
  library.saveImageData("not a picture", into(bad));
  const auto refused = bad.get_future().get();
  EXPECT_FALSE(refused.success);
  ASSERT_TRUE(refused.error);

  Permissions::shared().setPhotoLibrary(AuthorizationStatus::Denied);
  std::promise<Saved> denied;
  // The same file was saved successfully above, so the refusal comes from the permission.
  library.saveVideoAtFileURL(folder / "c-clip.mp4", into(denied));
  EXPECT_FALSE(denied.get_future().get().success);
}

TEST_F(PhotoLibraryTest, ImagesAreDeliveredAtTheTargetSize) {
  const auto assets = library.fetchAssetsWithLocalIdentifiers({"b-red.png", "c-clip.mp4"});
  ASSERT_EQ(assets.size(), 2u);
  // Fill covers the target and keeps the picture's proportions: 40 x 20 covers 30 x 30 at 60 x 30.
  auto fill =
      library.requestImageForAsset(assets[0], 30, 30, PictureDecoder::ContentMode::AspectFill);
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->width, 60);
  EXPECT_EQ(fill->height, 30);
  EXPECT_EQ(fill->rgbAt(15, 15), 0xff0000u);
  auto fit =
      library.requestImageForAsset(assets[0], 30, 30, PictureDecoder::ContentMode::AspectFit);
  ASSERT_TRUE(fit);
  // Fit takes the smaller ratio, 30 / 40 = 0.75, which gives 30 x 15; fill took the larger, 30 /
  // 20 = 1.5.
  EXPECT_EQ(fit->width, 30);
  EXPECT_EQ(fit->height, 15);
  auto still =
      library.requestImageForAsset(assets[1], 80, 60, PictureDecoder::ContentMode::AspectFit);
  ASSERT_TRUE(still) << "a movie's first frame";
  // The movie is 160 x 120, so fitting it into 80 x 60 halves it exactly.
  EXPECT_EQ(still->width, 80);
}

// Photos for upload are asked for in fill mode at a square target: each keeps its own
// proportions and every edge (a blue band down the left side stays whole).
TEST_F(PhotoLibraryTest, FillKeepsProportionsAndCropsNothing) {
  struct Case {
    int width, height;  // the original
    int target;         // the square asked for
    int outWidth, outHeight;
  };
  // The scale is the target over the shorter side: 500 / 480 turns 640 into 666.67, rounded to
  // 667. The 300 x 300 case shows that fill also enlarges a picture smaller than its target.
  const std::vector<Case> cases = {{640, 480, 500, 667, 500},
                                   {1600, 1200, 500, 667, 500},
                                   {480, 640, 500, 500, 667},
                                   {300, 300, 500, 500, 500}};
  for (const auto& c : cases) {
    const auto name = "shot-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height * 3, 200);
    for (int y = 0; y < c.height; ++y) {
      // Integer division: 80 blue columns of 640, but 37 of 300.
      for (int x = 0; x < c.width / 8; ++x) {
        auto* pixel = &pixels[(static_cast<std::size_t>(y) * c.width + x) * 3];
        pixel[0] = 0;
        pixel[1] = 0;
        pixel[2] = 255;
      }
    }
    MediaFixtures::writePng(folder / name, c.width, c.height, pixels);
    const auto assets = library.fetchAssetsWithLocalIdentifiers({name});
    ASSERT_EQ(assets.size(), 1u) << name;
    auto picture = library.requestImageForAsset(assets[0], c.target, c.target,
                                                PictureDecoder::ContentMode::AspectFill);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->width, c.outWidth) << name;
    EXPECT_EQ(picture->height, c.outHeight) << name;
    // The band keeps its eighth of the width, from the very left edge.
    EXPECT_EQ(picture->rgbAt(1, picture->height / 2), 0x0000ffu) << name;
    // In a result 667 wide, 667 / 8 = 83, so columns 80 and 86 are read, on either side of the
    // band's edge at about 83.4. The margin of three keeps clear of the blending where the two
    // colours meet.
    EXPECT_EQ(picture->rgbAt(picture->width / 8 - 3, picture->height / 2), 0x0000ffu) << name;
    EXPECT_NE(picture->rgbAt(picture->width / 8 + 3, picture->height / 2), 0x0000ffu) << name;
  }
}

TEST(PhotoLibraryAccess, RequestsAnswerOffTheMainThread) {
  platform::testing::TestHome home;
  std::promise<std::pair<AuthorizationStatus, bool>> answer;
  PhotoLibrary::requestAuthorization([&answer](AuthorizationStatus status) {
    // A promise takes a single value, so status and thread travel together as a pair.
    answer.set_value({status, MainQueue::shared().isMainThread()});
  });
  const auto [status, onMain] = answer.get_future().get();
  EXPECT_EQ(status, AuthorizationStatus::Authorized);
  EXPECT_FALSE(onMain);
  EXPECT_EQ(PhotoLibrary::authorizationStatus(), AuthorizationStatus::Authorized);
}

}  // namespace
