/*
 * Builds upload names from the clock's whole seconds, a random number and, for object keys, a
 * month folder; one mutex guards the replaceable random source.
 */
#include "publish/YQUploadNames.h"

#include <cmath>
#include <mutex>
#include <random>

#include "platform/base/Dates.h"

namespace {
std::mutex& randomMutex() {
  static std::mutex mutex;
  return mutex;
}
std::uint32_t systemRandom() {
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<std::uint32_t>(generator());
}
YQUploadNames::RandomSource& randomSource() {
  static YQUploadNames::RandomSource source = systemRandom;
  return source;
}
}  // namespace

std::uint32_t YQUploadNames::randomNumber() {
  // Held through the call because the generator's state is not thread-safe; a replacement source
  // must not call back in here, as the mutex is not recursive.
  std::lock_guard lock(randomMutex());
  // The remainder is at most 999998: a draw of 999998 gives 1099998, and 999999 wraps to 100000.
  return randomSource()() % 999999u + 100000u;
}

std::string YQUploadNames::timeStampedStem() {
  const auto seconds = static_cast<long long>(std::floor(platform::Dates::now()));
  return std::to_string(seconds) + std::to_string(randomNumber());
}

std::string YQUploadNames::audioObjectKey() { return objectKey("audio/diary", ".mp3"); }

std::string YQUploadNames::videoObjectKey() { return objectKey("video/diary", ".mp4"); }

std::string YQUploadNames::exportedVideoFileName() { return timeStampedStem() + ".mp4"; }

void YQUploadNames::setRandomSourceForTesting(RandomSource source) {
  std::lock_guard lock(randomMutex());
  // Calling an empty std::function would throw, so an empty source selects the default.
  randomSource() = source ? std::move(source) : systemRandom;
}

std::string YQUploadNames::objectKey(const std::string& folder, const std::string& extension) {
  const std::string month = platform::Dates::format(platform::Dates::now(), "yyyyMM");
  return folder + "/" + month + "/" + timeStampedStem() + extension;
}
