#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Digests, Base64 and RSA signature checks through OpenSSL. Bytes travel as std::string.
class Crypto {
 public:
  static std::string md5(const std::string& bytes);     // 16 raw bytes
  static std::string md5Hex(const std::string& bytes);  // lower-case hex
  static std::optional<std::string> md5HexOfFile(const std::filesystem::path& file);
  static std::string sha1(const std::string& bytes);  // 20 raw bytes
  static std::string sha1Hex(const std::string& bytes);
  static std::string hex(const std::string& bytes);
  // HMAC with SHA-1: 20 raw bytes.
  static std::string hmacSha1(const std::string& key, const std::string& data);
  // HMAC with SHA-256: 32 raw bytes.
  static std::string hmacSha256(const std::string& key, const std::string& data);
  // `count` bytes from the system's random source, as hex; empty when it fails.
  static std::string randomHex(std::size_t count);
  // Whether `given` is `expected`, compared in a time that does not tell how much of it was right.
  static bool sameSecret(const std::string& given, const std::string& expected);

  // Standard Base64 on one line, with padding.
  static std::string base64Encode(const std::string& bytes);
  // Strict: only the Base64 alphabet and correct padding. Tolerant: line breaks and spaces are
  // skipped and missing padding is allowed.
  static std::optional<std::string> base64Decode(const std::string& text, bool strict = true);

  // RSASSA-PKCS1-v1_5 over SHA-1 of `data`, with a PEM public key ("BEGIN PUBLIC KEY" text).
  static bool rsaVerifySha1(const std::string& data, const std::string& signature,
                            const std::string& publicKeyPem);
};

}  // namespace platform
