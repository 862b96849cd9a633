/*
 * Prepares one patch script for the update query: the constructor reads the script, takes its
 * version, hashes it and signs the hash, and answer() then only puts stored values together. The
 * script is read once, so the text SampleService serves and the signature it announces come from
 * the same bytes. A script changed on disk counts only for a PatchOffer built afterwards.
 */
#include "server/PatchOffer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "server/ServiceCrypto.h"

namespace sywservice {

namespace {
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string base64(const unsigned char* bytes, std::size_t size) {
  // Each started group of 3 bytes becomes 4 characters: 256 bytes give 4 * 86 = 344.
  // EVP_EncodeBlock also writes a closing zero byte, which lands on the string's own terminator.
  std::string out(4 * ((size + 2) / 3), '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
  out.resize(static_cast<std::size_t>(written));
  return out;
}
}  // namespace

PatchOffer::PatchOffer(const std::filesystem::path& sampleFolder, const std::string& name)
    : name_(name) {
  // The name is a file name of the patches folder, never a path.
  if (!std::regex_match(name, std::regex("[A-Za-z0-9_-]+"))) {
    throw std::runtime_error("no patch script named " + name);
  }
  script_ = readFile(sampleFolder / "patches" / (name + ".js"));
  std::smatch found;
  if (!std::regex_search(script_, found, std::regex("^// version ([0-9]+)"))) {
    throw std::runtime_error("patch script " + name + " names no version on its first line");
  }
  version_ = found[1];
  // What is signed is the digest's hex text, not its raw bytes, so a verifier has to produce the
  // same text first.
  signature_ = sign(ServiceCrypto::md5Hex(script_), readFile(sampleFolder / kPrivateKeyFile));
}

nlohmann::json PatchOffer::answer(const std::string& serviceAddress) const {
  return {{"version", version_},
          {"url", serviceAddress + path()},
          {"pre_version", kAnyBuild},
          {"rsa", signature_}};
}

std::string PatchOffer::sign(const std::string& text, const std::string& privateKeyPem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> in(
      BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
  if (!key) throw std::runtime_error("the patch key is no private key");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  std::size_t size = 0;
  // With no output buffer, this first EVP_DigestSign only reports the largest size the signature
  // may take.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &size,
                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
    throw std::runtime_error("cannot sign with the patch key");
  }
  std::vector<unsigned char> signature(size);
  // This call sets size to the bytes really written, which is why the encoding below goes by size
  // and not by the vector's length.
  if (EVP_DigestSign(context.get(), signature.data(), &size,
                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
    throw std::runtime_error("cannot sign with the patch key");
  }
  return base64(signature.data(), size);
}

}  // namespace sywservice
