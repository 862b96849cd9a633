#pragma once

#include <optional>
#include <string>

namespace sywservice {

// The service's crypto through OpenSSL: salted password hashes (PBKDF2 with SHA-256),
// digests, Base64 and random texts.
class ServiceCrypto {
 public:
  static std::string newSalt();  // 16 random bytes as hex
  static std::string hash(const std::string& password, const std::string& salt);  // hex
  static bool matches(const std::string& password, const std::string& salt,
                      const std::string& expectedHash);
  static std::string randomHex(int bytes);
  static std::string sha256Hex(const std::string& text);
  static std::string md5Hex(const std::string& text);
  // Standard Base64 to bytes; nothing when the text is not Base64.
  static std::optional<std::string> base64Decode(const std::string& text);
};

}  // namespace sywservice
