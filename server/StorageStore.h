#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sywservice {

class ServiceStore;

// The sample bucket of the object-storage endpoint: the temporary credentials the service has
// issued, multipart uploads with their stored parts (until completed or aborted), and completed
// objects. The records live in the service's SQLite documents and the bytes in files under the
// storage folder, so uploads and objects survive a restart. Only completed objects are ever
// listed as objects.
class StorageStore {
 public:
  static constexpr const char* kBucket = "syw-sample";
  // Answers name the storage endpoint ("host:port") with this text; the service fills it in.
  static constexpr const char* kServiceHostPlaceholder = "${servicehost}";
  static constexpr long long kCredentialLifetime = 3600;

  StorageStore(ServiceStore& store, std::filesystem::path folder);

  // A new temporary credential for a user, kept (the security token as a digest only) and
  // answered as the "Credentials" object of the protocol.
  static nlohmann::json issueCredentials(ServiceStore& store, const std::string& userId,
                                         long long lifetimeSeconds = kCredentialLifetime);
  struct Credential {
    std::string accessKeyId;
    std::string secret;
    std::string tokenDigest;
    long long expires = 0;  // seconds since 1970
  };
  std::optional<Credential> credential(const std::string& accessKeyId);
  // The address a completed object is served at (its domain and key); nothing when `key`
  // names no completed object.
  static std::optional<std::string> addressOf(ServiceStore& store, const std::string& key);
  static std::string tokenDigest(const std::string& token);

  // Where a request's body is written before it is kept (or removed, when refused).
  std::filesystem::path newTemporaryFile();

  struct Object {
    std::string key;
    std::string eTag;  // without quotes
    std::string contentType;
    std::int64_t size = 0;
    std::filesystem::path file;
  };
  std::optional<Object> object(const std::string& key);
  // Keeps a written file as the object (replacing an earlier one).
  Object putObject(const std::string& key, const std::filesystem::path& written,
                   const std::string& eTag, std::int64_t size, const std::string& contentType);

  struct Upload {
    std::string uploadId;
    std::string key;
    std::string contentType;
  };
  Upload initiateUpload(const std::string& key, const std::string& contentType);
  std::optional<Upload> upload(const std::string& uploadId);
  struct Part {
    int number = 0;
    std::string eTag;
    std::int64_t size = 0;
    std::filesystem::path file;
  };
  // Keeps a written part; a part sent again replaces the earlier one.
  void putPart(const std::string& uploadId, int number, const std::filesystem::path& written,
               const std::string& eTag, std::int64_t size);
  std::map<int, Part> parts(const std::string& uploadId);
  // Joins the listed parts, in order, into the object and ends the upload; nothing when the
  // upload has ended meanwhile (completed or aborted).
  std::optional<Object> completeUpload(const Upload& upload, const std::vector<int>& numbers);
  // Ends an upload without an object: its record, its parts' records and their files are
  // removed. False when no such upload is open.
  bool abortUpload(const std::string& uploadId);

 private:
  std::filesystem::path objectFile(const std::string& key) const;
  std::filesystem::path partFile(const std::string& uploadId, int number) const;

  ServiceStore& store_;
  std::filesystem::path folder_;
  std::mutex mutex_;  // one change of the bucket at a time
};

}  // namespace sywservice
