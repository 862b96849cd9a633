// All the pictures being read at once, on whatever thread, share one picture's budget: each read
// takes what its header says it may hold before it starts, and reads beyond the budget wait
// their turn. Eight reads of an ordinary progressive photo at once held eight times one.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/BackgroundPool.h"
#include "platform/base/ThreadPriority.h"
#include "platform/media/PictureDecoder.h"
#include "platform/media/PictureReadBudget.h"
#include "platform/media/PictureReadCost.h"
#include "platform/testing/Eventually.h"
#include "platform/testing/HeapPeak.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"
#include "platform/testing/ThreadRaising.h"

namespace platform {
namespace {

const std::filesystem::path kSeeds =
    std::filesystem::path(SYW_SOURCE_DIR) / "fuzz" / "seeds" / "picture";

std::string seed(const std::string& name) {
  auto bytes = testing::MediaFixtures::read(kSeeds / name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

using testing::eventually;

// A progressive photo of 4096 × 3072 holds 36 MiB of coefficients while it is read: two fit in
// the budget, eight held 300 MiB.
TEST(PictureReadBudgetTest, ReadsAtOnceOnManyThreadsHoldNoMoreThanOnePicturesBudget) {
  if (!testing::HeapPeak::available()) GTEST_SKIP() << "no sanitizer counts the heap here";
  const std::string photo = testing::MediaFixtures::progressiveJpeg(4096, 3072);
  std::size_t alone = 0;
  {
    testing::HeapPeak peak;
    ASSERT_TRUE(PictureDecoder::decodeNear(photo, {60, 60}));
    alone = peak.rise();
  }
  ASSERT_GT(alone, static_cast<std::size_t>(PictureReadBudget::kBytes) / 3);

  std::atomic<int> read{0};
  testing::HeapPeak peak;
  {
    std::vector<std::jthread> readers;
    for (int i = 0; i < 8; ++i) {
      // Both ways of reading at a size.
      readers.emplace_back([&photo, &read, near = i % 2 == 0] {
        const bool got = near ? PictureDecoder::decodeNear(photo, {60, 60}).has_value()
                              : PictureDecoder::decodeData(photo, PictureSize{60, 60}).has_value();
        if (got) ++read;
      });
    }
  }
  EXPECT_EQ(read, 8);
  EXPECT_LE(peak.rise(), static_cast<std::size_t>(PictureReadBudget::kBytes));
  EXPECT_EQ(PictureReadBudget::shared().held(), 0);
}

// First come, first served: a read that does not fit waits for those before it, and the small
// reads that come after it wait behind it rather than pass it for ever.
TEST(PictureReadBudgetTest, AReadThatDoesNotFitWaitsAndThoseAfterItWaitBehindIt) {
  PictureReadBudget budget(100);
  std::optional<PictureReadBudget::Share> first(budget.take(60));
  std::atomic<bool> largeRan{false}, smallRan{false};
  std::jthread large([&] {
    auto share = budget.take(60);
    largeRan = true;
    // Held until the small one ran: it fits beside this one once the first is gone.
    EXPECT_TRUE(eventually([&] { return smallRan.load(); })) << "the small one fits beside it";
  });
  ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; }));
  std::jthread small([&] {
    auto share = budget.take(10);
    smallRan = true;
  });
  ASSERT_TRUE(eventually([&] { return budget.waiting() == 2; }));
  EXPECT_FALSE(largeRan);
  EXPECT_FALSE(smallRan) << "it fits beside the first, but the large one came before it";
  first.reset();
  large.join();
  small.join();
  EXPECT_EQ(budget.held(), 0);
  // Larger than the whole budget: it runs alone.
  { auto whole = budget.take(1000); }
  EXPECT_EQ(budget.held(), 0);
}

// A thread that reads for itself, lowered as the readers of pictures are or at the test's
// priority; each read takes `bytes` and holds them until let go.
class Taker {
 public:
  Taker(PictureReadBudget& budget, std::int64_t bytes, bool background)
      : thread_([this, &budget, bytes, background] {
          if (background) ThreadPriority::lowerThisThread(BackgroundPool::kPictureNiceness);
          id_ = ThreadPriority::thisThread();
          auto share = budget.take(bytes);
          granted_ = true;
          std::unique_lock lock(mutex_);
          letGoChanged_.wait(lock, [this] { return letGo_; });
        }) {}
  ~Taker() { letGo(); }
  Taker(const Taker&) = delete;
  Taker& operator=(const Taker&) = delete;

  bool granted() const { return granted_; }
  ThreadPriority::ThreadId id() const { return id_; }
  void letGo() {
    std::lock_guard lock(mutex_);
    letGo_ = true;
    letGoChanged_.notify_all();
  }

 private:
  std::atomic<bool> granted_{false};
  std::atomic<ThreadPriority::ThreadId> id_{0};
  std::mutex mutex_;
  std::condition_variable letGoChanged_;
  bool letGo_ = false;
  std::jthread thread_;  // last: it ends before what it uses
};

// Lets every taker go at the end, before any is joined (one that waits joins only once those
// before it let go).
struct LetGoAll {
  std::vector<Taker*> takers;
  ~LetGoAll() {
    for (Taker* taker : takers) taker->letGo();
  }
};

// The main thread's reads (the share panel's icon) and a callback queue's waited, first come
// first served, behind every read the viewer had queued.
TEST(PictureReadBudgetTest, AReadOfAHigherPriorityGoesBeforeBackgroundReadsThatCameFirst) {
  PictureReadBudget budget(100);
  std::optional<PictureReadBudget::Share> first(budget.take(100));
  Taker background1(budget, 60, true);
  ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; }));
  Taker background2(budget, 60, true);
  ASSERT_TRUE(eventually([&] { return budget.waiting() == 2; }));
  Taker foreground(budget, 60, false);
  const LetGoAll letGoAll{{&background1, &background2, &foreground}};
  ASSERT_TRUE(eventually([&] { return budget.waiting() == 3; }));
  first.reset();
  ASSERT_TRUE(eventually([&] { return foreground.granted(); }));
  EXPECT_FALSE(background1.granted());
  EXPECT_FALSE(background2.granted());
  foreground.letGo();
  // Among themselves, in the order they came.
  ASSERT_TRUE(eventually([&] { return background1.granted(); }));
  EXPECT_FALSE(background2.granted());
  background1.letGo();
  EXPECT_TRUE(eventually([&] { return background2.granted(); }));
}

// A background read that holds the budget while one of a higher priority waits runs at that
// one's priority, else the waiter waits on a tenth of a busy core.
TEST(PictureReadBudgetTest, ABackgroundReadHoldingTheBudgetIsRaisedWhileAHigherOneWaits) {
  if (!platform::testing::mayRaiseThreads())
    GTEST_SKIP() << "the system does not let this process raise a thread";
  PictureReadBudget budget(100);
  Taker holder(budget, 100, true);
  ASSERT_TRUE(eventually([&] { return holder.granted(); }));
  const int mine = ThreadPriority::niceOfThisThread();
  ASSERT_GT(ThreadPriority::niceOf(holder.id()), mine);
  Taker waiter(budget, 10, false);
  const LetGoAll letGoAll{{&holder, &waiter}};
  EXPECT_TRUE(eventually([&] { return ThreadPriority::niceOf(holder.id()) == mine; }));
  holder.letGo();
  EXPECT_TRUE(eventually([&] { return waiter.granted(); }));
}

// What a read takes from the budget is no less than what it holds, whatever the picture: the
// pictures that broke the program, an ordinary photo and a baseline one, at an avatar's size and
// a screen's.
TEST(PictureReadCostTest, AReadsShareIsNoLessThanWhatItHolds) {
  if (!testing::HeapPeak::available()) GTEST_SKIP() << "no sanitizer counts the heap here";
  struct Case {
    const char* what;
    std::string bytes;
  };
  testing::TestHome home;
  const auto baselineFile = home.path() / "baseline.jpg";
  testing::MediaFixtures::writeCodePicture(baselineFile, 3000, 2000, "", "", {});
  const Case cases[] = {
      {"progressive photo", testing::MediaFixtures::progressiveJpeg(2048, 1536)},
      {"baseline photo", testing::MediaFixtures::read(baselineFile)},
      {"PNG of 8192 x 8192", seed("picture-png-8192x8192-avatar-crashes-drawing.png")},
      {"interlaced PNG of 8192 x 8192", seed("picture-png-8192x8192-interlaced.png")},
      {"GIF of 8192 x 8192", seed("picture-gif-8192x8192.gif")},
      {"thin PNG of 33554432 x 2", seed("picture-thin-png-33554432x2-read-whole.png")},
      {"thin interlaced PNG", seed("picture-thin-png-interlaced-1048576x2.png")},
      {"thin BMP", seed("picture-thin-bmp-rle8-2097152x2.bmp")},
      {"thin JPEG", seed("picture-thin-jpeg-2262x5-near-385x1-gives-283x1.jpg")},
      {"small JPEG", seed("small.jpg")},
      {"small GIF", seed("small.gif")},
  };
  for (const auto& c : cases) {
    for (const PictureSize within : {PictureSize{60, 60}, PictureSize{750, 1334}}) {
      SCOPED_TRACE(std::string(c.what) + " within " + std::to_string(within.width) + " x " +
                   std::to_string(within.height));
      testing::HeapPeak peak;
      PictureDecoder::decodeNear(c.bytes, within);
      EXPECT_LE(static_cast<std::int64_t>(peak.rise()), PictureReadCost::of(c.bytes, within));
    }
  }
}

// An interlaced PNG was charged as if read whole (257 MiB for an 80 x 80 read that holds
// 0.1 MiB), so that it ran alone and every read waited behind it: its share is what its read
// holds at the size asked.
TEST(PictureReadCostTest, AnInterlacedPicturesShareIsWhatItsReadHoldsAtTheSizeAsked) {
  if (!testing::HeapPeak::available()) GTEST_SKIP() << "no sanitizer counts the heap here";
  // The estimate's margins, as for any picture: the reader's state, the fitted copy that
  // decodeData makes beside the reduced picture.
  constexpr std::int64_t kSlack = std::int64_t{2} << 20;
  using Writing = testing::MediaFixtures::PngWriting;
  const auto grey = [](int, std::uint8_t* row) { std::memset(row, 0x80, 3 * 2400); };
  const std::string square = seed("picture-png-8192x8192-interlaced.png");
  const std::string photo = testing::MediaFixtures::png(
      2400, 3200, Writing{.colourType = PNG_COLOR_TYPE_RGB, .interlaced = true}, grey);
  for (const auto* bytes : {&square, &photo}) {
    for (const PictureSize within : {PictureSize{80, 80}, PictureSize{375, 667}}) {
      SCOPED_TRACE(std::to_string(bytes->size()) + " bytes within " + std::to_string(within.width) +
                   " x " + std::to_string(within.height));
      testing::HeapPeak peak;
      ASSERT_TRUE(PictureDecoder::decodeNear(*bytes, within));
      const auto held = static_cast<std::int64_t>(peak.rise());
      EXPECT_GE(PictureReadCost::of(*bytes, within), held);
      EXPECT_LE(PictureReadCost::of(*bytes, within), 2 * held + kSlack);
    }
  }
}

}  // namespace
}  // namespace platform
