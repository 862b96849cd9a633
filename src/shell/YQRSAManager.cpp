#include "shell/YQRSAManager.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"

namespace {
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

std::optional<std::string> bioText(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  if (size <= 0 || !data) return std::nullopt;
  return std::string(data, static_cast<std::size_t>(size));
}
}  // namespace

YQRSAManager& YQRSAManager::manager() {
  static YQRSAManager shared;  // thread-safe first use
  return shared;
}

YQRSAManager::YQRSAManager() { loadPublicKey(); }

bool YQRSAManager::loadPublicKey() {
  rsa_pub.reset();
  // A deployment (or a test service) may name its own key; the shipped key is the default.
  const auto configured = platform::Config::shared().string(kPublicKeySetting);
  if (!configured.empty()) {
    if (configured.find("-----BEGIN") != std::string::npos) return readKey(kPublicKey, configured);
    return importKeyWithType(kPublicKey, std::optional<std::string>(configured));
  }
  return importKeyWithType(kPublicKey, platform::Folders::resource("ios_update_public_key.pem"));
}

bool YQRSAManager::verifyString(const std::string& text,
                                const std::optional<std::string>& sign) const {
  if (!rsa_pub || YQTool::isEmptyString(sign)) {
    platform::Log::info("please import public key first");
    return false;
  }
  auto signature = platform::Crypto::base64Decode(*sign, /*strict=*/true);
  if (!signature) return false;
  return platform::Crypto::rsaVerifySha1(text, *signature, *rsa_pub);
}

bool YQRSAManager::readKey(int type, const std::string& pem) {
  Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  Bio out(BIO_new(BIO_s_mem()), BIO_free);
  if (!in || !out) return false;
  if (type == kPrivateKey) {
    rsa_pri.reset();
    Key key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, const_cast<char*>("")),
            EVP_PKEY_free);
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(
        EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    if (!check || EVP_PKEY_check(check.get()) != 1) return false;
    if (PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
      return false;
    rsa_pri = bioText(out.get());
    return rsa_pri.has_value();
  }
  rsa_pub.reset();
  Key key(PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) return false;
  if (PEM_write_bio_PUBKEY(out.get(), key.get()) != 1) return false;
  rsa_pub = bioText(out.get());
  return rsa_pub.has_value();
}

bool YQRSAManager::importKeyWithType(int type, const std::filesystem::path& path) {
  if (type != kPublicKey && type != kPrivateKey) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream pem;
  pem << file.rdbuf();
  return readKey(type, pem.str());
}

bool YQRSAManager::importKeyWithType(int type, const std::optional<std::string>& keyString) {
  if (!keyString) return false;
  return readKey(type == kPrivateKey ? kPrivateKey : kPublicKey,
                 formatRSAKeyWithKeyString(*keyString, type));
}

std::string YQRSAManager::formatRSAKeyWithKeyString(const std::string& keyString, int type) {
  std::string body;
  std::size_t width = type == kPrivateKey ? 79 : 76;
  std::size_t inLine = 0;
  for (char c : keyString) {
    if (c == '\r' || c == '\n') continue;
    body += c;
    if (type == kPrivateKey || type == kPublicKey) {
      if (++inLine == width) body += '\n', inLine = 0;
    }
  }
  if (type == kPrivateKey) {
    return "-----BEGIN PRIVATE KEY-----\n" + body + "\n-----END PRIVATE KEY-----";
  }
  if (type == kPublicKey) {
    return "-----BEGIN PUBLIC KEY-----\n" + body + "\n-----END PUBLIC KEY-----";
  }
  return body;
}
