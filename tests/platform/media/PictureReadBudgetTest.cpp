// All the pictures being read at once, on whatever thread, share one picture's budget: each read
// takes what its header says it may hold before it starts, and reads beyond the budget wait
// their turn. Eight reads of an ordinary progressive photo at once held eight times one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/PictureDecoder.h"
#include "platform/media/PictureReadBudget.h"
#include "platform/media/PictureReadCost.h"
#include "platform/testing/Eventually.h"
#include "platform/testing/HeapPeak.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/TestHome.h"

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

}  // namespace
}  // namespace platform
