/*
 * Exports movies to a smaller size and checks the result by opening the new file as an asset. A
 * test makes a session from an asset and a preset, sets the output, lets run() start it and wait,
 * and only then reads status and error. The other cases cover refusal, failure and cancelling,
 * which must leave no file, and a replaceable transcoder that takes over the encoding step for
 * sessions run while it is set.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "MovieTestSupport.h"
#include "platform/base/MainQueue.h"
#include "platform/media/ExportSession.h"
#include "platform/media/MovieAsset.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using namespace platform;

namespace {

class ExportSessionTest : public ::testing::Test {
 protected:
  // Runs the export and waits for its completion; whether that came off the main thread.
  bool run(ExportSession& session) {
    // The wait blocks the calling thread, so a completion delivered through the main queue would
    // never arrive. The handler must also be called for failed and cancelled exports, or the tests
    // below would hang here.
    std::promise<bool> done;
    session.exportAsynchronouslyWithCompletionHandler(
        [&done] { done.set_value(!MainQueue::shared().isMainThread()); });
    return done.get_future().get();
  }
  platform::testing::TestHome home;
};

TEST_F(ExportSessionTest, AMediumQualityExportIsSmallerPlaysAndHasItsIndexFirst) {
  const auto original = home.path() / "sywvideo.mp4";
  ASSERT_TRUE(movietest::writeSquareMovie(original, 3));
  auto session = ExportSession::exportSessionWithAsset(MovieAsset::assetWithURL(original),
                                                       ExportSession::kPresetMediumQuality);
  ASSERT_TRUE(session);
  const auto exported = home.path() / "1700000000123456.mp4";
  session->setOutputURL(exported);
  session->setOutputFileType("mp4");
  // Asks for the moov box, the index, ahead of the mdat box with the media, so that playback can
  // begin before the whole file has arrived. The last check of this test looks for that order.
  session->setShouldOptimizeForNetworkUse(true);
  EXPECT_TRUE(run(*session));
  ASSERT_EQ(session->status(), ExportSession::Status::Completed)
      << (session->error() ? session->error()->text() : "");
  EXPECT_EQ(session->progress(), 1);

  EXPECT_LT(std::filesystem::file_size(exported), std::filesystem::file_size(original));
  auto asset = MovieAsset::assetWithURL(exported);
  EXPECT_NEAR(asset->durationSeconds(), 3, 0.1);
  const auto video = asset->tracksWithMediaType(MediaType::Video);
  ASSERT_EQ(video.size(), 1u);
  // The medium preset brings the 480 × 480 picture down to 360 × 360, while the quarter turn is
  // still carried by the track's transform.
  EXPECT_EQ(video[0].naturalWidth, 360);
  EXPECT_EQ(video[0].naturalHeight, 360);
  EXPECT_EQ(video[0].preferredTransform, (AffineTransform{0, 1, -1, 0, 0, 0}));
  EXPECT_EQ(asset->tracksWithMediaType(MediaType::Audio).size(), 1u);
  const auto bytes = platform::testing::MediaFixtures::read(exported);
  EXPECT_LT(bytes.find("moov"), bytes.find("mdat")) << "the index comes first";
}

TEST_F(ExportSessionTest, FailuresAndCancelLeaveNoFile) {
  const auto original = home.path() / "sywvideo.mp4";
  ASSERT_TRUE(movietest::writeSquareMovie(original, 1));
  // A preset name that is not accepted gives no session at all. The cases below do get a session,
  // which then fails or is cancelled.
  EXPECT_EQ(ExportSession::exportSessionWithAsset(MovieAsset::assetWithURL(original), "highest"),
            nullptr);

  // A folder that cannot be written to (it is a file).
  const auto plain = home.path() / "plain";
  std::ofstream(plain) << "x";
  auto unwritable = ExportSession::exportSessionWithAsset(MovieAsset::assetWithURL(original),
                                                          ExportSession::kPresetMediumQuality);
  unwritable->setOutputURL(plain / "out.mp4");
  EXPECT_TRUE(run(*unwritable));
  EXPECT_EQ(unwritable->status(), ExportSession::Status::Failed);
  ASSERT_TRUE(unwritable->error());

  // Something that is no movie.
  const auto text = home.path() / "notes.mp4";
  std::ofstream(text) << "no movie";
  auto notMovie = ExportSession::exportSessionWithAsset(MovieAsset::assetWithURL(text),
                                                        ExportSession::kPresetMediumQuality);
  notMovie->setOutputURL(home.path() / "out.mp4");
  // The session could be made from a file of plain text; the failure comes when it runs, and it
  // must not leave an empty or partial output behind.
  run(*notMovie);
  EXPECT_EQ(notMovie->status(), ExportSession::Status::Failed);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "out.mp4"));

  // Cancelled before it runs.
  auto cancelled = ExportSession::exportSessionWithAsset(MovieAsset::assetWithURL(original),
                                                         ExportSession::kPresetMediumQuality);
  cancelled->setOutputURL(home.path() / "cancelled.mp4");
  // Cancelling first must still let run() return: the handler is called, the status stays
  // Cancelled and no file appears.
  cancelled->cancelExport();
  run(*cancelled);
  EXPECT_EQ(cancelled->status(), ExportSession::Status::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "cancelled.mp4"));
}

// The stand-in for tests that export the same movies many times: it is handed the movie, the
// output and the real re-encoding; its failure is the export's, with a cause.
TEST_F(ExportSessionTest, AStandInTranscoderDecidesTheExport) {
  const auto original = home.path() / "sywvideo.mp4";
  ASSERT_TRUE(movietest::writeSquareMovie(original, 1));
  // Makes a new session for each output, so the returned status and error belong to that output
  // alone.
  auto exportTo = [&](const std::filesystem::path& output) {
    auto session = ExportSession::exportSessionWithAsset(MovieAsset::assetWithURL(original),
                                                         ExportSession::kPresetMediumQuality);
    session->setOutputURL(output);
    run(*session);
    return session;
  };
  // The transcoder below fills this through a reference, so it has to outlive the exports made
  // while that transcoder is set.
  std::vector<std::filesystem::path> handed;
  // The setter is static: the transcoder serves each session run from here on, until nullptr takes
  // it away again.
  ExportSession::setTranscoderForTesting([&](const std::filesystem::path& movie,
                                             const std::filesystem::path& output,
                                             const std::function<bool()>& reencode) {
    handed.push_back(movie);
    // The output's name picks the outcome. copied.mp4 succeeds without encoding, reencoded.mp4
    // passes on the real encoder's result, and other names fail before && reaches reencode().
    if (output.filename() == "copied.mp4") {
      std::ofstream(output) << "bytes of an earlier export";
      return true;
    }
    return output.filename() == "reencoded.mp4" && reencode();
  });

  EXPECT_EQ(exportTo(home.path() / "copied.mp4")->status(), ExportSession::Status::Completed);
  // The text written by the transcoder is 26 bytes long, so this size shows that nothing was
  // encoded over it.
  EXPECT_EQ(std::filesystem::file_size(home.path() / "copied.mp4"), 26u);
  EXPECT_EQ(exportTo(home.path() / "reencoded.mp4")->status(), ExportSession::Status::Completed);
  EXPECT_NEAR(MovieAsset::assetWithURL(home.path() / "reencoded.mp4")->durationSeconds(), 1, 0.1);
  auto refused = exportTo(home.path() / "refused.mp4");
  EXPECT_EQ(refused->status(), ExportSession::Status::Failed);
  ASSERT_TRUE(refused->error());
  // One call for each of the three exports, the refused one included, and each was handed the
  // source movie.
  EXPECT_EQ(handed, std::vector<std::filesystem::path>(3, original));

  ExportSession::setTranscoderForTesting(nullptr);
  EXPECT_EQ(exportTo(home.path() / "copied-again.mp4")->status(), ExportSession::Status::Completed);
  // With the transcoder gone the real encoder works again, so the file must outgrow the 26 bytes
  // of text.
  EXPECT_GT(std::filesystem::file_size(home.path() / "copied-again.mp4"), 26u);
}

}  // namespace
