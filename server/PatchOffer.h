#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace sywservice {

// A patch script the sample service offers to the application (syw-service --patch NAME): the
// script "NAME.js" of the sample data's "patches" folder, its own version (from its first line,
// "// version N"), and the Base64 signature of its MD5 digest (lower-case hex) under the sample
// data's test private key, as the patch step verifies it.
class PatchOffer {
 public:
  static constexpr const char* kPrivateKeyFile = "patch-test-private-key.pem";
  static constexpr const char* kPublicKeyFile = "patch-test-public-key.pem";
  // Every build of the application is at most this version.
  static constexpr const char* kAnyBuild = "999999";

  // Throws std::runtime_error when the script or the key cannot be read or signed with.
  PatchOffer(const std::filesystem::path& sampleFolder, const std::string& name);

  const std::string& name() const { return name_; }
  const std::string& script() const { return script_; }
  const std::string& version() const { return version_; }
  const std::string& signature() const { return signature_; }
  // The path the script is served at.
  std::string path() const { return "/patch/" + name_ + ".js"; }
  // The update query's answer, with the service's address in front of the script's path.
  nlohmann::json answer(const std::string& serviceAddress) const;

  // RSASSA-PKCS1-v1_5 over SHA-1 of `text` with a PEM private key, as Base64.
  static std::string sign(const std::string& text, const std::string& privateKeyPem);

 private:
  std::string name_;
  std::string script_;
  std::string version_;
  std::string signature_;
};

}  // namespace sywservice
