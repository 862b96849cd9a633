/*
 * Plays items whose bytes come from a loader delegate instead of a file or server. The item sends
 * loading requests to PieceLoader, which holds them until the test lets bytes arrive, then answers
 * and finishes those it can. A finished request can lead the item to ask for the next one within
 * the same call, so the loader's lists may change while it is answering. The tests follow the
 * order of requests through normal loading, a seek, cancellation and failure, running the main
 * queue where the item's own work has to catch up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/media/MediaError.h"
#include "platform/media/Player.h"
#include "platform/media/ResourceLoaderDelegate.h"
#include "platform/media/TypeIdentifiers.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

using platform::MainQueue;
using platform::MediaAsset;
using platform::Player;
using platform::PlayerItem;
using platform::ResourceLoader;
using platform::ResourceLoadingRequestPtr;
using platform::TypeIdentifiers;
using platform::testing::MediaFixtures;

namespace {

// A loader as applications write one: it "downloads" a file in pieces the test releases and
// answers every pending request as far as the bytes reach.
class PieceLoader : public platform::ResourceLoaderDelegate {
 public:
  explicit PieceLoader(std::string file) : file_(std::move(file)) {}

  bool shouldWaitForLoadingOfRequestedResource(ResourceLoader&,
                                               const ResourceLoadingRequestPtr& request) override {
    seen.push_back(request);
    // The request joins the pending list before the answer, so bytes already cached can finish it
    // before this method returns.
    pending.push_back(request);
    answer();
    return true;
  }
  void didCancelLoadingRequest(ResourceLoader&, const ResourceLoadingRequestPtr& request) override {
    cancelled.push_back(request);
    // Once off the list, a cancelled request gets no more bytes from later arrivals.
    std::erase(pending, request);
  }
  // Bytes `count` more of the file have "arrived".
  void arrive(std::size_t count) {
    // Held to the file's size, so a test may release more than is left, as the last piece of a
    // loop does.
    cached_ = std::min(file_.size(), cached_ + count);
    answer();
  }

  std::vector<ResourceLoadingRequestPtr> seen, pending, cancelled;

 private:
  void answer() {
    // With no bytes yet, even the content information is withheld, which keeps the first request
    // open until the first arrival.
    if (cached_ == 0) return;
    std::vector<ResourceLoadingRequestPtr> done;
    for (auto& request : pending) {
      if (auto* info = request->contentInformationRequest()) {
        // The type says MP4 while most tests serve MP3 bytes; the item still turns ready, so this
        // label does not decide how the bytes are decoded.
        info->contentType = TypeIdentifiers::preferredIdentifierForMIMEType("video/mp4");
        info->contentLength = static_cast<std::int64_t>(file_.size());
        info->byteRangeAccessSupported = true;
      }
      auto* data = request->dataRequest();
      // The current offset moves on with each response, so a pass sends just the new bytes: with
      // 1000 sent and 8000 cached, it sends 7000 from offset 1000.
      const auto start = static_cast<std::size_t>(data->currentOffset());
      const auto end = std::min<std::size_t>(
          cached_, static_cast<std::size_t>(data->requestedOffset() + data->requestedLength()));
      // A request that starts beyond the cached bytes, as after a seek, has start past end; it
      // gets nothing and stays pending.
      if (start < end) data->respondWithData(std::string_view(file_).substr(start, end - start));
      if (end == static_cast<std::size_t>(data->requestedOffset() + data->requestedLength())) {
        done.push_back(request);
      }
    }
    // Finishing waits until the loop over the pending list is over, because finishLoading can
    // bring in a new request that is added to that list. Each request is erased first, so the
    // nested answer does not meet it again.
    for (auto& request : done) {
      std::erase(pending, request);
      request->finishLoading();
    }
  }

  std::string file_;
  std::size_t cached_ = 0;
};

class LoaderItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaFixtures::writeMp3(home.path() / "tone.mp3", 3);
    mp3 = MediaFixtures::read(home.path() / "tone.mp3");
  }
  std::shared_ptr<PlayerItem> itemWith(const std::shared_ptr<PieceLoader>& loader) {
    auto asset = MediaAsset::withURL("streaming://cdn.example/audio/tone.mp3");
    asset->resourceLoader().setDelegate(loader);
    auto item = PlayerItem::withAsset(asset);
    // The attachment makes the item an owner of its loader, so a test need not hold one itself.
    item->setAttachedObject("resourceLoader", loader);
    return item;
  }

  platform::testing::TestHome home;
  MainQueue& queue = MainQueue::shared();
  std::string mp3;
};

TEST_F(LoaderItemTest, TheLoaderIsAskedInThePhonesOrderAndTheItemTurnsReady) {
  auto item = itemWith(std::make_shared<PieceLoader>(mp3));
  // A weak pointer, so that the test does not itself keep the loader alive and the last check can
  // see it go.
  std::weak_ptr<PieceLoader> loader =
      std::static_pointer_cast<PieceLoader>(item->attachedObject("resourceLoader"));
  auto player = Player::withItem(item);
  queue.runUntilIdle();
  ASSERT_EQ(loader.lock()->seen.size(), 1u);
  auto first = loader.lock()->seen[0];
  EXPECT_EQ(first->url(), "streaming://cdn.example/audio/tone.mp3");
  ASSERT_NE(first->contentInformationRequest(), nullptr);
  EXPECT_EQ(first->dataRequest()->requestedOffset(), 0);
  EXPECT_EQ(first->dataRequest()->requestedLength(), 2);
  EXPECT_FALSE(first->isFinished()) << "no bytes yet";

  // 1000 bytes cover the two asked for, so the first request finishes; the second is made and
  // given the same 1000 bytes before this call returns.
  loader.lock()->arrive(1000);
  EXPECT_TRUE(first->isFinished());
  ASSERT_EQ(loader.lock()->seen.size(), 2u) << "then the whole resource";
  auto whole = loader.lock()->seen[1];
  EXPECT_EQ(whole->contentInformationRequest(), nullptr);
  EXPECT_EQ(whole->dataRequest()->requestedLength(), static_cast<std::int64_t>(mp3.size()));
  EXPECT_EQ(whole->dataRequest()->currentOffset(), 1000) << "answered as far as cached";

  for (std::size_t sent = 1000; sent < mp3.size(); sent += 7000) {
    loader.lock()->arrive(7000);
    queue.runUntilIdle();
  }
  EXPECT_TRUE(whole->isFinished());
  ASSERT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  // The tolerance is one MP3 frame, 1152 samples at 44100 Hz or about 0.026 s, since the length
  // comes in whole frames.
  EXPECT_NEAR(item->duration(), 3, 1152.0 / 44100);
  EXPECT_TRUE(item->asset()->isComplete());
  item.reset();
  player.reset();
  EXPECT_TRUE(loader.expired()) << "the item kept its loader alive, and only the item";
}

TEST_F(LoaderItemTest, ASeekAheadAsksFromThereAndTheGapAfterwards) {
  auto loader = std::make_shared<PieceLoader>(mp3);
  auto item = itemWith(loader);
  auto player = Player::withItem(item);
  queue.runUntilIdle();
  loader->arrive(20000);
  queue.runUntilIdle();
  ASSERT_EQ(item->status.get(), PlayerItem::Status::ReadyToPlay);
  ASSERT_EQ(loader->seen.size(), 2u);
  auto whole = loader->seen[1];

  player->play();
  // 2.5 of 3 seconds lies about five sixths into the file, past the 20000 bytes cached, so the
  // open request is dropped for one that starts there.
  player->seekTo(2.5);
  ASSERT_EQ(loader->seen.size(), 3u) << "the rest of the resource from the new position";
  EXPECT_EQ(loader->cancelled, std::vector<ResourceLoadingRequestPtr>{whole});
  auto ahead = loader->seen[2];
  const auto size = static_cast<std::int64_t>(mp3.size());
  EXPECT_NEAR(static_cast<double>(ahead->dataRequest()->requestedOffset()), size * 2.5 / 3,
              size * 0.01);
  EXPECT_EQ(ahead->dataRequest()->requestedOffset() + ahead->dataRequest()->requestedLength(),
            size);
  queue.advance(0.2);
  EXPECT_TRUE(item->playbackBufferEmpty.get()) << "nothing there yet";
  // The clock stands still while the buffer is empty, although 0.2 s went by.
  EXPECT_DOUBLE_EQ(player->currentTime(), 2.5);

  loader->arrive(mp3.size());  // the one download reaches the end
  EXPECT_TRUE(ahead->isFinished());
  ASSERT_EQ(loader->seen.size(), 4u) << "then the part that was skipped";
  // The gap starts where the cancelled request had stopped, so the bytes it delivered are not
  // asked for again.
  EXPECT_EQ(loader->seen[3]->dataRequest()->requestedOffset(), 20000);
  EXPECT_TRUE(loader->seen[3]->isFinished());
  EXPECT_TRUE(item->asset()->isComplete());
  queue.advance(0.2);
  EXPECT_FALSE(item->playbackBufferEmpty.get());
  // 2.5 plus the second 0.2 s: the time spent waiting was not counted.
  EXPECT_NEAR(player->currentTime(), 2.7, 1e-9);
}

TEST_F(LoaderItemTest, DroppingTheItemCancelsOpenRequests) {
  auto loader = std::make_shared<PieceLoader>(mp3);
  auto item = itemWith(loader);
  auto player = Player::withItem(item);
  queue.runUntilIdle();
  // 100 bytes finish the two-byte request and leave the one for the whole resource open.
  loader->arrive(100);
  ASSERT_EQ(loader->pending.size(), 1u);
  auto open = loader->pending[0];
  player.reset();
  item.reset();
  EXPECT_EQ(loader->cancelled, std::vector<ResourceLoadingRequestPtr>{open});
  EXPECT_TRUE(open->isCancelled());
  // The test still holds the request after its item is gone, so answering it must do no harm.
  open->dataRequest()->respondWithData("late bytes are ignored");
}

TEST_F(LoaderItemTest, AFailedRequestOrNoLoaderFailsTheItem) {
  auto loader = std::make_shared<PieceLoader>(mp3);
  auto item = itemWith(loader);
  auto player = Player::withItem(item);
  queue.runUntilIdle();
  // The loader's own error reaches the item unchanged, and at once, without another run of the
  // queue.
  loader->seen[0]->finishLoadingWithError(platform::Error::net(platform::Error::kTimedOut));
  EXPECT_EQ(item->status.get(), PlayerItem::Status::Failed);
  EXPECT_TRUE(item->error()->isNet(platform::Error::kTimedOut));

  auto orphan = PlayerItem::withURL("streaming://cdn.example/none.mp3");
  auto other = Player::withItem(orphan);
  queue.runUntilIdle();
  EXPECT_EQ(orphan->status.get(), PlayerItem::Status::Failed);
  EXPECT_EQ(orphan->error()->code(), platform::MediaError::kNoResourceLoader);
}

TEST_F(LoaderItemTest, UndecodableLoaderBytesFailTheItem) {
  auto loader = std::make_shared<PieceLoader>(std::string(50000, 'q'));
  auto item = itemWith(loader);
  auto player = Player::withItem(item);
  queue.runUntilIdle();
  // All the bytes are delivered, so the failure comes from decoding them and not from loading.
  loader->arrive(50000);
  queue.runUntilIdle();
  EXPECT_EQ(item->status.get(), PlayerItem::Status::Failed);
  EXPECT_EQ(item->error()->code(), platform::MediaError::kCannotDecode);
}

TEST(TypeIdentifiersTest, MimeTypesMapToIdentifiers) {
  // Letter case and parameters after the semicolon make no difference; an unknown type gets the
  // fallback.
  for (const auto& [mime, identifier] : std::vector<std::pair<std::string, std::string>>{
           {"video/mp4", "public.mpeg-4"},
           {"Video/MP4; codecs=avc1", "public.mpeg-4"},
           {"audio/mpeg", "public.mp3"},
           {"audio/mp4", "public.mpeg-4-audio"},
           {"audio/aac", "public.aac-audio"},
           {"application/x-unknown", TypeIdentifiers::kFallback},
           {"", TypeIdentifiers::kFallback}}) {
    EXPECT_EQ(TypeIdentifiers::preferredIdentifierForMIMEType(mime), identifier) << mime;
  }
}

}  // namespace
