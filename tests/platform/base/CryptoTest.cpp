/*
 * Checks digests, random secrets, base64 and RSA signatures against known values, round trips and
 * altered input. The signature test makes its own key pair and signs with OpenSSL directly, so
 * that Crypto's verification is measured against an independent signer.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fstream>
#include <memory>

#include "platform/base/Crypto.h"
#include "platform/testing/TestHome.h"

using platform::Crypto;

TEST(CryptoTest, DigestsMatchKnownValues) {
  EXPECT_EQ(Crypto::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Crypto::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Crypto::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Crypto::sha1("abc").size(), 20u);
  // The published examples of HMAC (key "Jefe").
  EXPECT_EQ(Crypto::hex(Crypto::hmacSha1("Jefe", "what do ya want for nothing?")),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
  EXPECT_EQ(Crypto::hex(Crypto::hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(CryptoTest, RandomHexIsFreshAndSecretsCompareWhole) {
  // 32 counts bytes, and a byte takes two hex digits, hence 64 characters.
  const auto one = Crypto::randomHex(32), two = Crypto::randomHex(32);
  EXPECT_EQ(one.size(), 64u);
  EXPECT_EQ(one.find_first_not_of("0123456789abcdef"), std::string::npos) << one;
  EXPECT_NE(one, two);
  EXPECT_TRUE(Crypto::sameSecret(one, one));
  // Another secret of equal length, a prefix one character short, the secret with one character
  // added, and an empty string: a comparison that stopped at the shorter length would accept some
  // of these.
  for (const auto& other : {two, one.substr(0, 63), one + "0", std::string()})
    EXPECT_FALSE(Crypto::sameSecret(other, one)) << other;
}

TEST(CryptoTest, Md5OfAFileAndOfAMissingOne) {
  platform::testing::TestHome home;
  auto file = home.path() / "f.bin";
  std::ofstream(file, std::ios::binary) << std::string(200000, 'x');
  EXPECT_EQ(Crypto::md5HexOfFile(file), Crypto::md5Hex(std::string(200000, 'x')));
  EXPECT_FALSE(Crypto::md5HexOfFile(home.path() / "missing"));
}

TEST(CryptoTest, Base64SingleLineRoundTrip) {
  // Lengths 0 to 3 go through the padding cases: f gives Zg==, fo gives Zm8= and foo gives Zm9v.
  // The 100 bytes give 136 characters, long enough to show any line wrapping, and the last value
  // needs its explicit length because it starts with a zero byte.
  for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                            std::string(100, '\xff'), std::string("\0\1\2", 3)}) {
    auto text = Crypto::base64Encode(bytes);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Crypto::base64Decode(text), bytes);
  }
  EXPECT_EQ(Crypto::base64Encode("42:token"), "NDI6dG9rZW4=");
}

TEST(CryptoTest, StrictAndTolerantDecoding) {
  EXPECT_FALSE(Crypto::base64Decode("Zm9v\nYmFy"));
  EXPECT_EQ(Crypto::base64Decode("Zm9v\nYmFy", false), "foobar");
  // Three characters lack the closing =, which strict decoding demands and tolerant decoding does
  // without.
  EXPECT_FALSE(Crypto::base64Decode("Zm8"));
  EXPECT_EQ(Crypto::base64Decode("Zm8", false), "fo");
  EXPECT_FALSE(Crypto::base64Decode("Zm9v!"));
  EXPECT_FALSE(Crypto::base64Decode("Zg==Zg=="));
  // A single character carries 6 bits, less than one byte, so tolerant decoding has to refuse it
  // too.
  EXPECT_FALSE(Crypto::base64Decode("Z", false));
}

namespace {
struct KeyPair {
  std::string publicPem;
  // Owns the private key and frees it with the pair; verification is given the PEM text alone.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
};

KeyPair makeKey() {
  KeyPair pair;
  pair.key.reset(EVP_RSA_gen(1024));
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PUBKEY(bio.get(), pair.key.get());
  char* data = nullptr;
  // data points into the memory BIO's own buffer, so the text must be copied before bio is freed
  // on return.
  long size = BIO_get_mem_data(bio.get(), &data);
  pair.publicPem.assign(data, static_cast<size_t>(size));
  return pair;
}

std::string sign(EVP_PKEY* key, const std::string& data) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key);
  size_t length = 0;
  // Called with no buffer, EVP_DigestSign only reports the largest size the signature can have.
  // The second call writes it and sets the true length, to which the string is then cut.
  EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()),
                 data.size());
  std::string signature(length, '\0');
  EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                 reinterpret_cast<const unsigned char*>(data.data()), data.size());
  signature.resize(length);
  return signature;
}
}  // namespace

TEST(CryptoTest, RsaSha1SignatureVerification) {
  auto pair = makeKey();
  // What gets signed is the 32-character hex text of the MD5, not its raw 16 bytes; signing then
  // hashes that text with SHA-1.
  const std::string digest = Crypto::md5Hex("console.log('patch')");
  const std::string signature = sign(pair.key.get(), digest);
  EXPECT_TRUE(Crypto::rsaVerifySha1(digest, signature, pair.publicPem));
  EXPECT_FALSE(Crypto::rsaVerifySha1(digest + "x", signature, pair.publicPem));
  std::string tampered = signature;
  // Flipping one bit keeps the signature's length, so the refusal must come from the signature
  // check itself.
  tampered[5] ^= 1;
  EXPECT_FALSE(Crypto::rsaVerifySha1(digest, tampered, pair.publicPem));
  EXPECT_FALSE(Crypto::rsaVerifySha1(digest, signature, makeKey().publicPem)) << "other key";
  EXPECT_FALSE(Crypto::rsaVerifySha1(digest, signature, "not a key"));
  EXPECT_FALSE(Crypto::rsaVerifySha1(digest, "", pair.publicPem));
}
