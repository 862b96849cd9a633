/*
 * Wraps OpenSSL so that callers hand over bytes in a std::string and get back bytes, text or a yes
 * or no. The one-shot digests and the HMACs share a helper each, while the file digest feeds its
 * data in pieces. The decoder and the signature check answer malformed input with an empty result
 * or false. No state is kept here between calls.
 */
#include "platform/base/Crypto.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <fstream>
#include <memory>
#include <vector>

namespace platform {

namespace {
std::string digest(const EVP_MD* md, const std::string& bytes) {
  // Room for the longest digest OpenSSL offers; length tells how much was filled, 16 bytes for
  // MD5.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
  return std::string(reinterpret_cast<char*>(out), length);
}

bool isBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}
}  // namespace

std::string Crypto::hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The bytes are read as unsigned, or one from 0x80 up could turn negative and index before the
  // table. 0xAF gives 10 and 15, so "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Crypto::md5(const std::string& bytes) { return digest(EVP_md5(), bytes); }
std::string Crypto::md5Hex(const std::string& bytes) { return hex(md5(bytes)); }

namespace {
std::string hmac(const EVP_MD* md, const std::string& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(md, key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
  return std::string(reinterpret_cast<char*>(out), length);
}
}  // namespace

std::string Crypto::hmacSha1(const std::string& key, const std::string& data) {
  return hmac(EVP_sha1(), key, data);
}

std::string Crypto::hmacSha256(const std::string& key, const std::string& data) {
  return hmac(EVP_sha256(), key, data);
}

std::string Crypto::randomHex(std::size_t count) {
  std::string bytes(count, '\0');
  // Any result but 1 means the buffer can't be relied on to be random, so none of it is handed
  // out.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    return "";
  return hex(bytes);
}

bool Crypto::sameSecret(const std::string& given, const std::string& expected) {
  // The sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both
  // sides.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

std::optional<std::string> Crypto::md5HexOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail state, yet gcount still tells its
    // bytes, so they are hashed before the loop ends.
    if (in.gcount() > 0)
      EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(in.gcount()));
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), out, &length);
  return hex(std::string(reinterpret_cast<char*>(out), length));
}

std::string Crypto::sha1(const std::string& bytes) { return digest(EVP_sha1(), bytes); }
std::string Crypto::sha1Hex(const std::string& bytes) { return hex(sha1(bytes)); }

std::string Crypto::base64Encode(const std::string& bytes) {
  // EVP_EncodeBlock also writes a closing zero byte, hence the one extra: 5 bytes need 4 * 2 + 1 =
  // 9, and the resize leaves 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> Crypto::base64Decode(const std::string& text, bool strict) {
  // Checks the form here; OpenSSL does the decoding.
  std::string clean;
  std::size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    if (padding > 0) return std::nullopt;  // data after padding
    if (!isBase64Char(c)) {
      if (!strict && (c == '\n' || c == '\r' || c == ' ' || c == '\t')) continue;
      return std::nullopt;
    }
    clean += c;
  }
  if (padding > 2) return std::nullopt;
  // Strict text has to fill whole groups of four: "TWE=" passes, "TWE" doesn't, though the
  // tolerant mode takes it.
  if (strict && (clean.size() + padding) % 4 != 0) return std::nullopt;
  // A single leftover character carries 6 bits, too few for a byte.
  if (clean.size() % 4 == 1) return std::nullopt;
  const std::size_t tail = clean.size() % 4;  // 2 or 3 characters carry 1 or 2 bytes
  clean.append(tail ? 4 - tail : 0, '=');
  std::string out(clean.size() / 4 * 3, '\0');
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(clean.data()),
                               static_cast<int>(clean.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes. "TQ" has a tail of 2, is padded to "TQ==",
  // decodes to 3 bytes and loses 2, which leaves "M".
  out.resize(static_cast<std::size_t>(length) - (tail ? 4 - tail : 0));
  return out;
}

bool Crypto::rsaVerifySha1(const std::string& data, const std::string& signature,
                           const std::string& publicKeyPem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size())), BIO_free);
  if (!bio) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  // The padding set below applies to RSA, so a key of another type is refused here.
  if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // pctx belongs to ctx, which frees it.
  EVP_PKEY_CTX* pctx = nullptr;
  if (EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha1(), nullptr, key.get()) != 1) return false;
  EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING);
  // EVP_DigestVerify gives 0 for a mismatch and may give a negative value for other errors; only 1
  // counts as verified.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                          data.size()) == 1;
}

}  // namespace platform
