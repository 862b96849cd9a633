/*
 * Exercises reading movies back: an asset's duration and tracks, still frames grabbed one at a
 * time or in a batch, and the image orientation that follows from a track's transform. The fixture
 * tests write their files into the fixture's home folder, open them as an asset and, for pictures,
 * hand that asset to a grabber. The batch tests are answered on another thread, so they collect
 * the answers under a mutex and wait on a promise before looking at them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MovieTestSupport.h"
#include "platform/base/MainQueue.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MovieAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using namespace platform;
using platform::testing::MediaFixtures;

namespace {

class AssetToolsTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
};

TEST_F(AssetToolsTest, AMovieTellsItsDurationTracksSizeAndTransform) {
  const auto clip = home.path() / "clip.mp4";
  MediaFixtures::writeMp4(clip, 2, 320, 240);
  auto asset = MovieAsset::assetWithURL(clip);
  EXPECT_NEAR(asset->durationSeconds(), 2, 0.05);
  const auto video = asset->tracksWithMediaType(MediaType::Video);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0].naturalWidth, 320);
  EXPECT_EQ(video[0].naturalHeight, 240);
  EXPECT_TRUE(video[0].preferredTransform.isIdentity());
  EXPECT_NEAR(video[0].nominalFrameRate, 25, 0.01);
  EXPECT_EQ(asset->tracksWithMediaType(MediaType::Audio).size(), 1u);
}

TEST_F(AssetToolsTest, UnreadableFilesHaveNoDurationAndNoTracks) {
  const auto text = home.path() / "notes.mp4";
  std::ofstream(text) << "no movie here";
  const auto clip = home.path() / "clip.mp4";
  MediaFixtures::writeMp4(clip, 1);
  const auto truncated = home.path() / "truncated.mp4";
  std::ofstream(truncated, std::ios::binary) << MediaFixtures::read(clip).substr(0, 500);
  // Three ways to be unreadable: no file at all, text under a movie's name, and a real movie cut
  // to its first 500 bytes. None of them stops assetWithURL from giving an asset; it has duration
  // 0 and no tracks, and the grabber is where an Error appears.
  for (const auto& file : {home.path() / "missing.mp4", text, truncated}) {
    SCOPED_TRACE(file.filename().string());
    auto asset = MovieAsset::assetWithURL(file);
    EXPECT_EQ(asset->durationSeconds(), 0);
    EXPECT_TRUE(asset->tracks().empty());
    AssetImageGenerator grabber(asset);
    Error error;
    EXPECT_FALSE(grabber.copyImageAtTime({0, 600}, nullptr, &error));
    EXPECT_FALSE(error.localizedDescription().empty());
  }
}

TEST_F(AssetToolsTest, TheGrabberCopiesRealFramesAndRefusesTimesPastTheEnd) {
  const auto movie = home.path() / "square.mp4";
  ASSERT_TRUE(movietest::writeSquareMovie(movie, 2));
  auto asset = MovieAsset::assetWithURL(movie);
  AssetImageGenerator grabber(asset);
  // Zero tolerance on both sides asks for the frame at the requested time itself, so actual can be
  // compared with the request.
  grabber.setRequestedTimeToleranceBefore({0, 600});
  grabber.setRequestedTimeToleranceAfter({0, 600});
  MediaTime actual;
  auto first = grabber.copyImageAtTime({0, 600}, &actual);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 480) << "the track's own size";
  EXPECT_EQ(first->height, 480);
  EXPECT_NEAR(actual.toSeconds(), 0, 1e-6);
  auto later = grabber.copyImageAtTime({600, 600}, &actual);
  ASSERT_TRUE(later);
  // {600, 600} means 600 / 600 = 1 s. At 30 frames a second the frame for that time starts at most
  // 1/30 s away.
  EXPECT_NEAR(actual.toSeconds(), 1, 1.0 / 30 + 1e-6);
  // Each frame adds 4 to the blue of the one before, so a second later, 30 frames on, it has
  // shifted by 120.
  EXPECT_NE(first->pixels, later->pixels) << "the picture moves";
  // The frames' blue rises to the right (the middle of the 640-wide source, from its x = 80).
  EXPECT_LT((first->rgbAt(20, 240) & 0xff) + 60, first->rgbAt(150, 240) & 0xff);

  Error error;
  // {1800, 600} is 3 s, a full second after the 2 s movie ends.
  EXPECT_FALSE(grabber.copyImageAtTime({1800, 600}, nullptr, &error));
  EXPECT_NE(error.localizedDescription().find("past the movie's end"), std::string::npos);
}

TEST_F(AssetToolsTest, AsynchronousFramesComeOnTheGrabbersQueueOneAnswerATime) {
  const auto movie = home.path() / "square.mp4";
  ASSERT_TRUE(movietest::writeSquareMovie(movie, 2, false));
  auto grabber = std::make_shared<AssetImageGenerator>(MovieAsset::assetWithURL(movie));
  struct Answer {
    double requested;
    AssetImageGenerator::Result result;
    bool image;
    bool onMain;
  };
  std::mutex mutex;
  std::vector<Answer> answers;
  std::promise<void> all;
  // In seconds these are 0, 1, 4 and 1.5. The third lies past the end of the 2 s movie, and a
  // valid time follows it to show that one failure does not stop the batch.
  const std::vector<MediaTime> times = {{0, 600}, {600, 600}, {2400, 600}, {900, 600}};
  // The handler refers to locals of this test, so the test has to stay here until the fourth
  // answer has come.
  grabber->generateImagesAsynchronouslyForTimes(
      times, [&](MediaTime requested, const std::optional<DecodedImage>& image, MediaTime,
                 AssetImageGenerator::Result result, const std::optional<Error>&) {
        std::lock_guard lock(mutex);
        answers.push_back(
            {requested.toSeconds(), result, image.has_value(), MainQueue::shared().isMainThread()});
        if (answers.size() == 4) all.set_value();
      });
  all.get_future().get();
  // The last handler call still holds the mutex when it fulfils the promise; locking here waits
  // until it has let go.
  std::lock_guard lock(mutex);
  ASSERT_EQ(answers.size(), 4u);
  // Answers keep the order of the requests, not the order of the times.
  const std::vector<double> order = {0, 1, 4, 1.5};
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].requested, order[i]);
    EXPECT_FALSE(answers[i].onMain);
    const bool pastEnd = order[i] > 2;
    EXPECT_EQ(answers[i].result, pastEnd ? AssetImageGenerator::Result::Failed
                                         : AssetImageGenerator::Result::Succeeded);
    EXPECT_EQ(answers[i].image, !pastEnd);
  }
}

TEST_F(AssetToolsTest, CancelledRequestsAreAnsweredCancelled) {
  const auto movie = home.path() / "square.mp4";
  ASSERT_TRUE(movietest::writeSquareMovie(movie, 1, false));
  auto grabber = std::make_shared<AssetImageGenerator>(MovieAsset::assetWithURL(movie));
  std::promise<void> release;
  // Shared, as the handler waits on it in each of its five calls; once released, later waits
  // return at once.
  auto released = release.get_future().share();
  std::mutex mutex;
  std::vector<AssetImageGenerator::Result> results;
  std::promise<void> all;
  std::vector<MediaTime> times(5, MediaTime{300, 600});
  grabber->generateImagesAsynchronouslyForTimes(
      times, [&](MediaTime, const std::optional<DecodedImage>&, MediaTime,
                 AssetImageGenerator::Result result, const std::optional<Error>&) {
        released.wait();  // the first answer holds the queue until the cancel
        std::lock_guard lock(mutex);
        results.push_back(result);
        if (results.size() == 5) all.set_value();
      });
  // This has to return without waiting for a running handler, because that handler is blocked
  // until release is set just below.
  grabber->cancelAllImageGeneration();
  release.set_value();
  all.get_future().get();
  std::lock_guard lock(mutex);
  // The first may have been under way when the cancel came; the rest are cancelled.
  for (std::size_t i = 1; i < results.size(); ++i) {
    EXPECT_EQ(results[i], AssetImageGenerator::Result::Cancelled) << i;
  }
}

TEST(ImageOrientation, FollowsTheTransform) {
  struct Case {
    AffineTransform transform;
    ImageOrientation orientation;
  };
  // The first four numbers are the matrix, the last two the shift. Only the direction of the axes
  // counts: 0.5 on the diagonal is still Up, and a quarter turn shifted by 480 is still Right.
  const std::vector<Case> cases = {
      {{0, 1, -1, 0, 0, 0}, ImageOrientation::Right},
      {{0, -1, 1, 0, 0, 0}, ImageOrientation::Left},
      {{1, 0, 0, 1, 0, 0}, ImageOrientation::Up},
      {{-1, 0, 0, -1, 0, 0}, ImageOrientation::Down},
      {{0.5, 0, 0, 0.5, 0, 0}, ImageOrientation::Up},
      {{0, 1, -1, 0, 480, 0}, ImageOrientation::Right},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(imageOrientationOfTransform(c.transform), c.orientation);
  }
}

}  // namespace
