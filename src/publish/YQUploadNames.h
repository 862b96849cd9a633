#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The names of uploaded media: object keys in the storage bucket and the exported video's file
// name. Each name carries the whole seconds since 1970 (platform::Dates' "now") and a random
// number; keys also carry the month in the device time zone. Tests fix the clock and the zone
// through platform::Dates and the random source here.
class YQUploadNames {
 public:
  using RandomSource = std::function<std::uint32_t()>;

  // A 32-bit unsigned random value modulo 999999, plus 100000 (six or seven digits).
  static std::uint32_t randomNumber();
  // "<seconds><random>": the stem of every name.
  static std::string timeStampedStem();
  // "audio/diary/yyyyMM/<stem>.mp3" and "video/diary/yyyyMM/<stem>.mp4".
  static std::string audioObjectKey();
  static std::string videoObjectKey();
  // "<stem>.mp4": the exported video waiting in the temporary folder.
  static std::string exportedVideoFileName();

  // Replaces the random source (nothing: the system's again).
  static void setRandomSourceForTesting(RandomSource source);

 private:
  static std::string objectKey(const std::string& folder, const std::string& extension);
};
