#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "coursetest/ISEPcmConvertDelegate.h"

// Wraps a raw recording (mono 16-bit little-endian samples) into a WAV file beside it, same base
// name, extension "wav". One object per conversion; it runs on the calling thread (callers use
// the background pool) and reports the new file's address there.
class ISEPcmConvert {
 public:
  static constexpr std::size_t kHeaderSize = 44;

  ISEPcmConvert(std::optional<std::string> pcmUrl, std::int64_t sampleRate);

  const std::optional<std::string>& pcmUrl() const { return pcmUrl_; }
  std::int64_t sampleRate() const { return sampleRate_; }
  void setDelegate(std::weak_ptr<ISEPcmConvertDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // A missing or unreadable recording, or one too long for the header's 32-bit sizes, writes
  // and reports nothing, as does a failed write (an earlier WAV file then stays).
  void startConvert();
  void writeWaveHead(const std::string& pcm, std::int64_t sampleRate);

  // The 44-byte header for `byteCount` sample bytes.
  static std::string waveHeader(std::uint32_t byteCount, std::int64_t sampleRate);
  // The file path of an address given with or without the file scheme.
  static std::filesystem::path pathOfURL(const std::string& url);
  static std::string fileURLOfPath(const std::filesystem::path& path);

 private:
  std::optional<std::string> pcmUrl_;
  std::int64_t sampleRate_;
  std::weak_ptr<ISEPcmConvertDelegate> delegate_;
};
