/*
 * Keeps the bucket's bytes as files under one folder and the facts about them as JSON records in
 * ServiceStore. File paths are not recorded: they are worked out again from an object's key, or
 * from an upload id and part number. A body is written under "incoming" first, then renamed into
 * place, and its record is put after that. A multipart upload runs from initiateUpload through
 * putPart to completeUpload or abortUpload; its record is what marks it as open, and those later
 * steps look for it again while holding the mutex. Credentials use the same record store but
 * neither the folder nor the mutex.
 */
#include "server/StorageStore.h"

#include <openssl/evp.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "server/MediaFolder.h"
#include "server/ServiceCrypto.h"
#include "server/ServiceStore.h"

namespace sywservice {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Stored records are found again by these texts, so changing one cuts the service off from what it
// has already saved.
constexpr const char* kCredentialKind = "storage_credential";
constexpr const char* kObjectKind = "storage_object";
constexpr const char* kUploadKind = "storage_upload";
constexpr const char* kPartKind = "storage_part";

// The cast to unsigned char is needed because std::toupper is undefined for negative values.
std::string upperCased(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Formats in UTC, as the closing Z promises: 0 gives 1970-01-01T00:00:00Z. gmtime_r fills the
// caller's struct, so threads do not share a buffer.
std::string isoTime(long long seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Part 3 of upload AB is recorded as "AB/3", so a part sent again overwrites its own record.
std::string partId(const std::string& uploadId, int number) {
  return uploadId + "/" + std::to_string(number);
}
}  // namespace

StorageStore::StorageStore(ServiceStore& store, fs::path folder)
    : store_(store), folder_(std::move(folder)) {
  // All three folders lie under one root because fs::rename cannot move a file to another file
  // system.
  fs::create_directories(folder_ / "objects");
  fs::create_directories(folder_ / "parts");
  fs::create_directories(folder_ / "incoming");
  // Bodies of requests that were cut off before a restart.
  for (const auto& entry : fs::directory_iterator(folder_ / "incoming")) fs::remove(entry.path());
}

json StorageStore::issueCredentials(ServiceStore& store, const std::string& userId,
                                    long long lifetimeSeconds) {
  const std::string accessKeyId = "STS." + ServiceCrypto::randomHex(12);
  const std::string secret = ServiceCrypto::randomHex(20);
  const std::string token = ServiceCrypto::randomHex(48);
  // Kept as seconds for comparing; the answer below carries the same moment as text.
  const long long expires = static_cast<long long>(std::time(nullptr)) + lifetimeSeconds;
  // The secret signs requests, so the service must keep it; the token it only compares.
  store.put(kCredentialKind, accessKeyId,
            {{"secret", secret},
             {"token_digest", tokenDigest(token)},
             {"expires", expires},
             {"user_id", userId}});
  return {{"AccessKeyId", accessKeyId},
          {"AccessKeySecret", secret},
          {"SecurityToken", token},
          {"Expiration", isoTime(expires)}};
}

std::optional<StorageStore::Credential> StorageStore::credential(const std::string& accessKeyId) {
  // Expired credentials are returned too, with `expires` for the caller to compare. A record
  // without that field reads as 0, which is long past.
  auto found = store_.get(kCredentialKind, accessKeyId);
  if (!found) return std::nullopt;
  return Credential{accessKeyId, found->value("secret", ""), found->value("token_digest", ""),
                    found->value("expires", 0LL)};
}

std::string StorageStore::tokenDigest(const std::string& token) {
  return ServiceCrypto::sha256Hex(token);
}

std::optional<std::string> StorageStore::addressOf(ServiceStore& store, const std::string& key) {
  // Object records are written only for finished objects, so the key of an upload still open gives
  // nothing here.
  if (!store.get(kObjectKind, key)) return std::nullopt;
  return std::string(MediaFolder::kServicePlaceholder) + "/" + kBucket + "/" + key;
}

// Only makes up a name; the caller creates the file. The random name keeps simultaneous requests
// apart.
fs::path StorageStore::newTemporaryFile() {
  return folder_ / "incoming" / ServiceCrypto::randomHex(16);
}

// Hashing the key gives a flat name of fixed length, so slashes or dots in a key cannot lead to
// another folder.
fs::path StorageStore::objectFile(const std::string& key) const {
  return folder_ / "objects" / ServiceCrypto::sha256Hex(key);
}

fs::path StorageStore::partFile(const std::string& uploadId, int number) const {
  return folder_ / "parts" / uploadId / std::to_string(number);
}

std::optional<StorageStore::Object> StorageStore::object(const std::string& key) {
  auto found = store_.get(kObjectKind, key);
  if (!found) return std::nullopt;
  return Object{key, found->value("etag", ""), found->value("content_type", ""),
                found->value("size", std::int64_t{0}), objectFile(key)};
}

StorageStore::Object StorageStore::putObject(const std::string& key, const fs::path& written,
                                             const std::string& eTag, std::int64_t size,
                                             const std::string& contentType) {
  std::lock_guard lock(mutex_);
  // The file moves before the record is put: if the rename throws, no record is written for bytes
  // that are not there.
  fs::rename(written, objectFile(key));
  store_.put(kObjectKind, key, {{"etag", eTag}, {"content_type", contentType}, {"size", size}});
  return Object{key, eTag, contentType, size, objectFile(key)};
}

StorageStore::Upload StorageStore::initiateUpload(const std::string& key,
                                                  const std::string& contentType) {
  const std::string uploadId = upperCased(ServiceCrypto::randomHex(16));
  fs::create_directories(folder_ / "parts" / uploadId);
  store_.put(kUploadKind, uploadId, {{"key", key}, {"content_type", contentType}});
  return Upload{uploadId, key, contentType};
}

std::optional<StorageStore::Upload> StorageStore::upload(const std::string& uploadId) {
  auto found = store_.get(kUploadKind, uploadId);
  if (!found) return std::nullopt;
  return Upload{uploadId, found->value("key", ""), found->value("content_type", "")};
}

void StorageStore::putPart(const std::string& uploadId, int number, const fs::path& written,
                           const std::string& eTag, std::int64_t size) {
  std::lock_guard lock(mutex_);
  // The upload may have been completed while this part was on its way.
  if (!store_.get(kUploadKind, uploadId)) {
    // The body was handed over to be kept, so it is removed here rather than left behind in
    // "incoming".
    fs::remove(written);
    throw std::runtime_error("the upload has ended");
  }
  fs::create_directories(partFile(uploadId, number).parent_path());
  fs::rename(written, partFile(uploadId, number));
  store_.put(kPartKind, partId(uploadId, number),
             {{"upload_id", uploadId}, {"number", number}, {"etag", eTag}, {"size", size}});
}

std::map<int, StorageStore::Part> StorageStore::parts(const std::string& uploadId) {
  std::map<int, Part> found;
  // Filters the part records of all uploads down to this one; the map then orders them by part
  // number. It takes no lock, since completeUpload and abortUpload call it while holding the
  // mutex, which is not recursive.
  for (const auto& part : store_.list(
           kPartKind, [&](const json& part) { return part.value("upload_id", "") == uploadId; })) {
    const int number = part.value("number", 0);
    found[number] = Part{number, part.value("etag", ""), part.value("size", std::int64_t{0}),
                         partFile(uploadId, number)};
  }
  return found;
}

std::optional<StorageStore::Object> StorageStore::completeUpload(const Upload& upload,
                                                                 const std::vector<int>& numbers) {
  std::lock_guard lock(mutex_);
  // The upload may have been aborted or completed since its parts were checked.
  if (!store_.get(kUploadKind, upload.uploadId)) return std::nullopt;
  const auto stored = parts(upload.uploadId);
  // The object's entity tag is the digest of the parts' digests and the number of parts.
  std::string digests;
  std::int64_t size = 0;
  // Joined under "incoming" so that a half-written object is never visible under its key, and a
  // leftover is cleared at the next start.
  const fs::path joined = newTemporaryFile();
  {
    std::ofstream out(joined, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    for (int number : numbers) {
      // Throws std::out_of_range for a number that was not stored, so callers check the list
      // against parts() first.
      const Part& part = stored.at(number);
      std::ifstream in(part.file, std::ios::binary);
      while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // gcount() matters for the last, short read: a part of 70000 bytes is copied as 65536 and
        // then 4464.
        out.write(buffer.data(), in.gcount());
      }
      size += part.size;
      // Turns the hexadecimal tag back into raw bytes, two digits at a time: "9F" becomes the
      // single byte 159. The digest below is taken over these bytes, not over the text.
      for (std::size_t i = 0; i + 1 < part.eTag.size(); i += 2) {
        digests += static_cast<char>(std::stoi(part.eTag.substr(i, 2), nullptr, 16));
      }
    }
    if (!out) throw std::runtime_error("cannot write the object");
  }
  const std::string eTag =
      upperCased(ServiceCrypto::md5Hex(digests)) + "-" + std::to_string(numbers.size());
  fs::rename(joined, objectFile(upload.key));
  // One transaction makes the object appear and the upload end together.
  store_.inTransaction([&] {
    store_.put(kObjectKind, upload.key,
               {{"etag", eTag}, {"content_type", upload.contentType}, {"size", size}});
    // Goes through every stored part, not just the listed ones, so parts left out of the object
    // are cleared as well.
    for (const auto& [number, part] : stored)
      store_.remove(kPartKind, partId(upload.uploadId, number));
    store_.remove(kUploadKind, upload.uploadId);
  });
  // The parts' files go last: should the transaction throw, they are still there for another
  // attempt.
  fs::remove_all(folder_ / "parts" / upload.uploadId);
  return Object{upload.key, eTag, upload.contentType, size, objectFile(upload.key)};
}

bool StorageStore::abortUpload(const std::string& uploadId) {
  std::lock_guard lock(mutex_);
  // A second abort, or one that comes after completion, ends here with false.
  if (!store_.get(kUploadKind, uploadId)) return false;
  const auto stored = parts(uploadId);
  // The records go before the files, so that no record is left naming a removed file.
  store_.inTransaction([&] {
    for (const auto& [number, part] : stored) store_.remove(kPartKind, partId(uploadId, number));
    store_.remove(kUploadKind, uploadId);
  });
  fs::remove_all(folder_ / "parts" / uploadId);
  return true;
}

}  // namespace sywservice
