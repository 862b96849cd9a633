/*
 * Runs the converter on small recordings and reads the WAV file back from disk to check the header
 * fields, the samples and the reported address. Every test creates a TestHome before it asks
 * Folders for the caches path, then writes its recording there. Most tests go through convert,
 * which runs the whole conversion on the calling thread, so the report list and the output can be
 * checked straight afterwards. An empty report list stands for a conversion that did not succeed,
 * and the failure tests also look at what is on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "coursetest/ISEPcmConvert.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"

namespace ise_pcm_convert_test {

namespace {

// Collects the addresses the converter reports. Nothing is recorded for a failure, so the size of
// the list tells success from failure.
struct Reports : ISEPcmConvertDelegate {
  std::vector<std::string> urls;
  void pcmConvertDidEnd(ISEPcmConvert&, const std::string& fileURL) override {
    urls.push_back(fileURL);
  }
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so callers see a wrong size, not an exception.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a little-endian number by starting at its highest byte and shifting down to the lowest.
// The bytes 80 3E 00 00 give 0x3E80, which is 16000. The cast to unsigned char stops a byte such
// as 0x80 from being sign-extended into the upper bits. The size may be at most 4, and the caller
// must know that the bytes exist.
std::uint32_t field(const std::string& bytes, std::size_t offset, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// The local pointer keeps the delegate alive while the converter runs. The converter is gone when
// this returns, so the list must be filled by the end of startConvert.
std::shared_ptr<Reports> convert(const std::optional<std::string>& url, std::int64_t rate = 16000) {
  auto reports = std::make_shared<Reports>();
  ISEPcmConvert converter(url, rate);
  converter.setDelegate(reports);
  converter.startConvert();
  return reports;
}

TEST(ISEPcmConvert, OneSecondGivesTheHeaderAndTheSamples) {
  platform::testing::TestHome home;
  const auto pcm = platform::Folders::caches() / "0123abcd.pcm";
  // One second at 16000 samples of two bytes each is 32000 bytes.
  std::string samples(32000, '\0');
  // Neighbouring bytes differ by 7, so a dropped or shifted byte breaks the comparison with the
  // samples below.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7);
  std::ofstream(pcm, std::ios::binary) << samples;

  auto reports = convert(pcm.string());
  const auto wav = platform::Folders::caches() / "0123abcd.wav";
  ASSERT_EQ(reports->urls.size(), 1u);
  EXPECT_EQ(reports->urls[0], "file://" + wav.string()) << "a file address for a plain path";
  const auto bytes = readFile(wav);
  ASSERT_EQ(bytes.size(), 32044u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 32044 - 8 = 32036.
  EXPECT_EQ(field(bytes, 4, 4), 32036u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(field(bytes, 16, 4), 16u);
  EXPECT_EQ(field(bytes, 20, 2), 1u);
  EXPECT_EQ(field(bytes, 22, 2), 1u);
  EXPECT_EQ(field(bytes, 24, 4), 16000u);
  // Bytes per second are the rate times the bytes of one mono 16-bit sample: 16000 * 2 = 32000.
  EXPECT_EQ(field(bytes, 28, 4), 32000u);
  EXPECT_EQ(field(bytes, 32, 2), 2u);
  EXPECT_EQ(field(bytes, 34, 2), 16u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(field(bytes, 40, 4), 32000u);
  EXPECT_EQ(bytes.substr(44), samples);
  EXPECT_EQ(readFile(pcm), samples) << "the recording stays";
}

TEST(ISEPcmConvert, ASecondConversionReplacesTheFileAndAFileAddressWorks) {
  platform::testing::TestHome home;
  const auto folder = platform::Folders::caches() / "with space";
  std::filesystem::create_directories(folder);
  const auto pcm = folder / "s.pcm";
  std::ofstream(pcm, std::ios::binary) << std::string(100, 'a');
  const std::string url = "file://" + (folder.string() + "/s.pcm");
  auto encoded = url;
  encoded.replace(encoded.find(' '), 1, "%20");
  ASSERT_EQ(convert(encoded)->urls.size(), 1u);
  // The second recording is shorter on purpose: 44 + 10 = 54 bytes against 144 before, so
  // leftovers of the first output would show in the size.
  std::ofstream(pcm, std::ios::binary | std::ios::trunc) << std::string(10, 'b');
  auto second = convert(encoded);
  ASSERT_EQ(second->urls.size(), 1u);
  EXPECT_EQ(ISEPcmConvert::pathOfURL(second->urls[0]), folder / "s.wav");
  const auto bytes = readFile(folder / "s.wav");
  EXPECT_EQ(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(44), std::string(10, 'b'));
  EXPECT_FALSE(std::filesystem::exists(folder / "s.wav.part"));
}

TEST(ISEPcmConvert, RunsOnTheBackgroundPoolAndReportsThere) {
  platform::testing::TestHome home;
  const auto pcm = platform::Folders::caches() / "bg.pcm";
  std::ofstream(pcm, std::ios::binary) << std::string(320, 'x');
  auto reports = std::make_shared<Reports>();
  auto converter = std::make_shared<ISEPcmConvert>(pcm.string(), 16000);
  converter->setDelegate(reports);
  bool done = false;
  platform::BackgroundPool::shared().run(
      [converter, &reports] {
        converter->startConvert();
        EXPECT_FALSE(platform::isMainThread());
        EXPECT_EQ(reports->urls.size(), 1u) << "reported before startConvert returns";
      },
      [&] { done = true; });
  // The file size may be checked only after this wait, because the background work writes the
  // file.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return done; }, 10));
  EXPECT_EQ(std::filesystem::file_size(platform::Folders::caches() / "bg.wav"), 364u);
}

// Covers a path without a file, no address at all, and a folder that carries the name of a
// recording.
TEST(ISEPcmConvert, NothingIsWrittenOrReportedWithoutARecording) {
  platform::testing::TestHome home;
  const auto pcm = platform::Folders::caches() / "missing.pcm";
  EXPECT_TRUE(convert(pcm.string())->urls.empty());
  EXPECT_FALSE(std::filesystem::exists(platform::Folders::caches() / "missing.wav"));
  EXPECT_TRUE(convert(std::nullopt)->urls.empty());
  std::filesystem::create_directories(platform::Folders::caches() / "folder.pcm");
  EXPECT_TRUE(convert((platform::Folders::caches() / "folder.pcm").string())->urls.empty());
}

TEST(ISEPcmConvert, ARecordingTooLongForTheHeaderIsLeftAlone) {
  platform::testing::TestHome home;
  const auto pcm = platform::Folders::caches() / "long.pcm";
  std::ofstream(pcm, std::ios::binary) << "x";
  std::error_code error;
  // This is the first size that does not fit: 4294967260 + 36 header bytes is exactly 2^32, which
  // would wrap to 0 in the 32-bit RIFF size. One byte less would still give 0xFFFFFFFF.
  std::filesystem::resize_file(pcm, 0xFFFFFFFFull - 35, error);  // sparse: nothing is stored
  if (error) GTEST_SKIP() << "no sparse files here";
  EXPECT_TRUE(convert(pcm.string())->urls.empty());
  EXPECT_FALSE(std::filesystem::exists(platform::Folders::caches() / "long.wav"));
}

TEST(ISEPcmConvert, AFailedWriteReportsNothingAndKeepsTheEarlierFile) {
  platform::testing::TestHome home;
  const auto pcm = platform::Folders::caches() / "k.pcm";
  std::ofstream(pcm, std::ios::binary) << std::string(4, 'a');
  ASSERT_EQ(convert(pcm.string())->urls.size(), 1u);
  // A folder where the temporary file would go makes the write fail.
  std::filesystem::create_directories(platform::Folders::caches() / "k.wav.part");
  std::ofstream(pcm, std::ios::binary | std::ios::trunc) << std::string(8, 'b');
  EXPECT_TRUE(convert(pcm.string())->urls.empty());
  // The earlier output has 44 + 4 = 48 bytes, while the new recording would have given 52.
  EXPECT_EQ(readFile(platform::Folders::caches() / "k.wav").size(), 48u);
}

}  // namespace

}  // namespace ise_pcm_convert_test
