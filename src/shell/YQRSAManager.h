#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Checks that a patch script comes from the service: a Base64 RSASSA-PKCS1-v1_5 signature over
// the SHA-1 digest of a text, against the public key shipped with the application.
class YQRSAManager {
 public:
  enum KeyType { kPublicKey = 0, kPrivateKey = 1 };
  // The configuration value that replaces the shipped key: a PEM public key or its bare Base64.
  static constexpr const char* kPublicKeySetting = "patch.publicKey";

  // Made on first use with the key of the setting "patch.publicKey" when it is set, else with
  // the resource key "ios_update_public_key.pem".
  static YQRSAManager& manager();

  // Reads the public key again, from the setting or the resource (the configuration may have
  // changed since the first use); false when it cannot be read.
  bool loadPublicKey();
  // The signature must be strict single-line Base64; anything else fails.
  bool verifyString(const std::string& text, const std::optional<std::string>& sign) const;
  // Reads a PEM key file: type 0 a public key (SubjectPublicKeyInfo), type 1 a private key.
  bool importKeyWithType(int type, const std::filesystem::path& path);
  // The same from the bare Base64 key text, through a temporary PEM file.
  bool importKeyWithType(int type, const std::optional<std::string>& keyString);
  static std::string formatRSAKeyWithKeyString(const std::string& keyString, int type);

  bool hasPublicKey() const { return rsa_pub.has_value(); }
  bool hasPrivateKey() const { return rsa_pri.has_value(); }

 private:
  YQRSAManager();
  bool readKey(int type, const std::string& pem);

  // The keys as OpenSSL wrote them back after reading (PEM).
  std::optional<std::string> rsa_pub;
  std::optional<std::string> rsa_pri;
};
