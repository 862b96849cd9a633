/*
 * Turns a raw sample file into a WAV file. startConvert resolves the address to a path, reads the
 * whole recording into memory and passes it to writeWaveHead, which writes header and samples to a
 * temporary file and renames that onto the target. The delegate hears only of a finished rename;
 * the other exits are silent.
 */
#include "coursetest/ISEPcmConvert.h"

#include <cctype>
#include <fstream>
#include <system_error>

#include "platform/base/Log.h"

namespace {

// The RIFF size field holds the sample bytes plus 36 in 32 bits, so at most 4294967295 - 36 =
// 4294967259 sample bytes fit.
constexpr std::uint64_t kLargestPcm = 0xFFFFFFFFull - 36;

// Appends the low byte first, as WAV numbers need: 16000 (0x3E80) in 4 bytes becomes 80 3E 00 00.
void putLE(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%20" becomes 2 * 16 + 0 = 32, a space. A percent sign without two hex digits after it is kept
// as it stands.
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

ISEPcmConvert::ISEPcmConvert(std::optional<std::string> pcmUrl, std::int64_t sampleRate)
    : pcmUrl_(std::move(pcmUrl)), sampleRate_(sampleRate) {}

std::filesystem::path ISEPcmConvert::pathOfURL(const std::string& url) {
  for (const char* prefix : {"file://localhost", "file://"}) {
    const std::string p = prefix;
    if (url.compare(0, p.size(), p) == 0) return percentDecoded(url.substr(p.size()));
  }
  return url;
}

std::string ISEPcmConvert::fileURLOfPath(const std::filesystem::path& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string url = "file://";
  // Unsigned bytes keep values above 127 valid for isalnum and for the kHex index.
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return url;
}

std::string ISEPcmConvert::waveHeader(std::uint32_t byteCount, std::int64_t sampleRate) {
  std::string header = "RIFF";
  // 36 is the 44-byte header less the 8 bytes of "RIFF" and this field.
  putLE(header, static_cast<std::uint64_t>(byteCount) + 36, 4);
  header += "WAVEfmt ";
  putLE(header, 16, 4);
  putLE(header, 1, 2);  // linear PCM
  putLE(header, 1, 2);  // mono
  putLE(header, static_cast<std::uint64_t>(sampleRate), 4);
  putLE(header, static_cast<std::uint64_t>(sampleRate) * 2, 4);
  putLE(header, 2, 2);   // block align
  putLE(header, 16, 2);  // bits per sample
  header += "data";
  putLE(header, byteCount, 4);
  return header;
}

void ISEPcmConvert::startConvert() {
  if (!pcmUrl_) return;
  const auto path = pathOfURL(*pcmUrl_);
  std::error_code error;
  const bool exists = std::filesystem::is_regular_file(path, error);
  platform::Log::info(exists ? "file exists" : "file not exists");
  if (!exists) return;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kLargestPcm) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string pcm(size, '\0');
  // A short read fails and ends the conversion. An empty recording passes and gives a WAV file of
  // the header alone.
  if (!in.read(pcm.data(), static_cast<std::streamsize>(size))) return;
  writeWaveHead(pcm, sampleRate_);
}

void ISEPcmConvert::writeWaveHead(const std::string& pcm, std::int64_t sampleRate) {
  if (!pcmUrl_ || pcm.size() > kLargestPcm) return;
  const auto source = pathOfURL(*pcmUrl_);
  auto target = source;
  target.replace_extension("wav");
  auto temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << waveHeader(static_cast<std::uint32_t>(pcm.size()), sampleRate);
    out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
    // Closing flushes the last bytes, so the check below also catches a late write error.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return;
  }
  if (auto delegate = delegate_.lock()) delegate->pcmConvertDidEnd(*this, fileURLOfPath(target));
}
