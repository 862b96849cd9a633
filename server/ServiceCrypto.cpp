/*
 * Wraps OpenSSL for password hashes, digests, random texts and Base64 decoding. Binary results
 * leave as lowercase hex, except decoded Base64, which is returned as raw bytes. A failing OpenSSL
 * call throws, while text that cannot be decoded gives an empty optional. To check a password,
 * matches() repeats hash() with the stored salt and compares the two texts.
 */
#include "server/ServiceCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace sywservice {

namespace {
// The count is not part of the returned hash, so changing it makes every hash stored earlier fail
// to match.
constexpr int kIterations = 20000;

std::string hex(const unsigned char* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // High half first, so byte 0xAF becomes "af".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string digest(const EVP_MD* md, const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), out, &size, md, nullptr) != 1) {
    throw std::runtime_error("digest failed");
  }
  return hex(out, size);
}
}  // namespace

std::string ServiceCrypto::randomHex(int bytes) {
  std::vector<unsigned char> buffer(static_cast<std::size_t>(bytes));
  if (RAND_bytes(buffer.data(), bytes) != 1) throw std::runtime_error("no random bytes");
  return hex(buffer.data(), buffer.size());
}

std::string ServiceCrypto::newSalt() { return randomHex(16); }

// The salt goes in as its text, not decoded from hex: one from newSalt() counts as 32 characters.
// The result is 64 characters long.
std::string ServiceCrypto::hash(const std::string& password, const std::string& salt) {
  unsigned char out[32];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), kIterations, EVP_sha256(), sizeof out,
                        out) != 1) {
    throw std::runtime_error("password hash failed");
  }
  return hex(out, sizeof out);
}

bool ServiceCrypto::matches(const std::string& password, const std::string& salt,
                            const std::string& expectedHash) {
  const std::string actual = hash(password, salt);
  // CRYPTO_memcmp takes the same time wherever the texts differ, but reads equal lengths from
  // both, so the sizes are compared first.
  return actual.size() == expectedHash.size() &&
         CRYPTO_memcmp(actual.data(), expectedHash.data(), actual.size()) == 0;
}

std::string ServiceCrypto::sha256Hex(const std::string& text) { return digest(EVP_sha256(), text); }

std::string ServiceCrypto::md5Hex(const std::string& text) { return digest(EVP_md5(), text); }

std::optional<std::string> ServiceCrypto::base64Decode(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int size = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<int>(text.size()));
  if (size < 0) return std::nullopt;
  // The block decoder counts the padding as zero bytes.
  std::size_t length = static_cast<std::size_t>(size);
  // "TQ==" decodes to 3 bytes, and its two padding signs cut that to the single byte "M".
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && length > 0; ++it) --length;
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

}  // namespace sywservice
