/*
 * Answers an object-storage protocol over HTTP for the keys of one bucket: objects are read and
 * written whole, or uploaded in parts. Each route stamps a request id on the response, checks the
 * key's text and the request's signature, and only then acts on store_; a refusal becomes an XML
 * error document. A multipart upload is opened by a POST with "uploads", filled by PUTs that carry
 * its id and a part number, and closed by a POST listing the parts or dropped by a DELETE. Bodies
 * of PUT requests go to a temporary file and are digested on the way, before the store is given
 * the file.
 */
#include "server/StorageEndpoint.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>

#include "platform/base/Crypto.h"
#include "platform/base/TextEncoding.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/ObjectStorageSigner.h"
#include "platform/net/ObjectStorageXml.h"
#include "server/CutAnswer.h"
#include "server/HttpChecks.h"
#include "server/ServiceCrypto.h"
#include "server/ServiceStore.h"

namespace sywservice {

namespace fs = std::filesystem;
using platform::ObjectStorageSigner;
using platform::ObjectStorageXml;

// A refusal of the protocol: the status and the error document's code and message.
struct StorageEndpoint::Refusal {
  int status;
  std::string code;
  std::string message;
};

namespace {
// The part list is collected in memory, so post() stops reading once it grows past 1,048,576
// bytes.
constexpr std::size_t kMaxCompletionBytes = 1024 * 1024;
constexpr std::int64_t kMinPartBytes = 100 * 1024;  // every part but the last
// 900 seconds either way: a request dated exactly 900 seconds off still passes, one 901 seconds
// off does not.
constexpr long long kAllowedSkewSeconds = 15 * 60;

// The closing slash keeps a longer bucket name with the same beginning from matching. mount()
// places this text in a route's regular expression as it stands, so the bucket name must hold no
// characters special to one.
const std::string kPrefix = std::string("/") + StorageStore::kBucket + "/";

// Values are escaped but element names are not, so names have to be plain literals. Fields come
// out in the order given.
std::string xmlDocument(const std::string& root,
                        const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
  for (const auto& [name, value] : fields) {
    xml += "  <" + name + ">" + ObjectStorageXml::escape(value) + "</" + name + ">\n";
  }
  return xml + "</" + root + ">\n";
}

void answer(httplib::Response& response, int status, const std::string& xml) {
  response.status = status;
  response.set_content(xml, "application/xml");
}

void refuse(httplib::Response& response, int status, const std::string& code,
            const std::string& message) {
  // Reads back the id that mount()'s handler has put on the response, so header and error document
  // carry the same one. A refusal made before that would have an empty RequestId.
  const std::string requestId = response.get_header_value("x-oss-request-id");
  answer(response, status,
         xmlDocument("Error", {{"Code", code},
                               {"Message", message},
                               {"RequestId", requestId},
                               {"HostId", "127.0.0.1"}}));
}

// One answer for an upload id that is not known, that belongs to another key, or whose upload has
// ended in the meantime.
void refuseUnknownUpload(httplib::Response& response) {
  refuse(response, 404, "NoSuchUpload", "The specified upload does not exist.");
}

std::string upper(std::string text) {
  // toupper is undefined for negative values, which a plain char may have, hence the cast to
  // unsigned char.
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string quotedTag(const std::string& eTag) { return "\"" + eTag + "\""; }

// Brings a client's tag to the form the store keeps: both "ab12" in quotes and ab12 without them
// become AB12. The size test keeps a lone quote from counting as opening and closing at once.
std::string unquotedUpper(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return upper(text);
}

std::optional<long long> parseHttpDate(const std::string& text) {
  std::tm utc{};
  const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &utc);
  // Text after "GMT" is refused as well as a date that does not parse.
  if (!end || *end != '\0') return std::nullopt;
  // timegm reads the fields as UTC whatever the machine's time zone, so "Thu, 01 Jan 1970 00:01:00
  // GMT" gives 60.
  return static_cast<long long>(timegm(&utc));
}

std::multimap<std::string, std::string> queryOf(const httplib::Request& request) {
  return {request.params.begin(), request.params.end()};
}

// The request's body in a file of the store, with its MD5 digest; nothing when it did not
// arrive whole.
struct Written {
  fs::path file;
  std::string md5;  // raw bytes
  std::int64_t size = 0;
};

// Digests each chunk as it is written, so a large body is never held in memory whole. On success
// the caller owns the file and must hand it to the store or remove it.
std::optional<Written> writeBody(const httplib::ContentReader& read, const fs::path& file) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(digest.get(), EVP_md5(), nullptr);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return std::nullopt;
  std::int64_t size = 0;
  const bool arrived = read([&](const char* data, std::size_t length) {
    EVP_DigestUpdate(digest.get(), data, length);
    size += static_cast<std::int64_t>(length);
    // A short write, as on a full disk, returns false, which stops the reading and makes the body
    // count as not arrived.
    return std::fwrite(data, 1, length, out) == length;
  });
  // fclose writes out what is still buffered and can fail where the writes did not, so its result
  // decides too whether the file is whole.
  const bool closed = std::fclose(out) == 0;
  if (!arrived || !closed) {
    fs::remove(file);
    return std::nullopt;
  }
  unsigned char md5[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.get(), md5, &length);
  return Written{file, std::string(reinterpret_cast<char*>(md5), length), size};
}

// Reads and drops a refused request's body, so that the connection stays in step.
void drain(const httplib::ContentReader& read) {
  read([](const char*, std::size_t) { return true; });
}

// A sent Content-MD5 must match the body.
bool digestMatches(const httplib::Request& request, const std::string& md5) {
  if (!request.has_header("Content-MD5")) return true;
  // The header carries base64 of the 16 raw digest bytes, 24 characters, and not the hex form that
  // the ETag uses.
  return request.get_header_value("Content-MD5") == platform::Crypto::base64Encode(md5);
}
}  // namespace

StorageEndpoint::StorageEndpoint(ServiceStore& store, fs::path folder)
    : store_(store, std::move(folder)) {}

StorageEndpoint::~StorageEndpoint() = default;

bool StorageEndpoint::handles(const std::string& path) {
  // The bucket's root, with no key after the slash, is not handled; this agrees with the `(.+)` of
  // the routes, which needs at least one character.
  return path.size() > kPrefix.size() && path.starts_with(kPrefix);
}

// The group in the pattern becomes the key, slashes included, so "a/b.jpg" is one key. The
// handlers keep `this`, so the endpoint has to outlive the server's use of them. PUT, POST and
// DELETE get a reader instead of a body, which leaves reading or draining it to the methods.
void StorageEndpoint::mount(httplib::Server& server) {
  const std::string pattern = kPrefix + "(.+)";
  // Captured by value in each handler, because the handlers run long after this local has gone.
  auto withRequestId = [](httplib::Response& response) {
    response.set_header("x-oss-request-id", upper(ServiceCrypto::randomHex(12)));
  };
  server.Get(pattern,
             [this, withRequestId](const httplib::Request& request, httplib::Response& response) {
               withRequestId(response);
               get(request, response);
             });
  server.Put(pattern,
             [this, withRequestId](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& read) {
               withRequestId(response);
               put(request, response, read);
             });
  server.Post(pattern,
              [this, withRequestId](const httplib::Request& request, httplib::Response& response,
                                    const httplib::ContentReader& read) {
                withRequestId(response);
                post(request, response, read);
              });
  server.Delete(pattern,
                [this, withRequestId](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& read) {
                  withRequestId(response);
                  remove(request, response, read);
                });
}

// Keys and content types are kept as text: bytes that are not UTF-8 are refused before
// anything is stored.
std::optional<StorageEndpoint::Refusal> StorageEndpoint::refusedText(
    const httplib::Request& request, const std::string& key) {
  if (!platform::TextEncoding::isValidUTF8(key)) {
    return Refusal{400, "InvalidObjectName", "The specified object is not valid."};
  }
  if (!platform::TextEncoding::isValidUTF8(request.get_header_value("Content-Type"))) {
    return Refusal{400, "InvalidArgument", "The Content-Type is not valid."};
  }
  return std::nullopt;
}

// Returns nothing when the request is accepted. The checks run from header form through key id,
// token, expiry and date to the signature, and the first to fail decides the error code the client
// sees.
std::optional<StorageEndpoint::Refusal> StorageEndpoint::authorize(const httplib::Request& request,
                                                                   const std::string& key) {
  const std::string authorization = request.get_header_value("Authorization");
  if (authorization.empty()) {
    return Refusal{403, "AccessDenied", "You have no right to access this object."};
  }
  const auto colon = authorization.rfind(':');
  if (!authorization.starts_with("OSS ") || colon == std::string::npos || colon < 4) {
    return Refusal{400, "InvalidArgument", "Authorization header is invalid."};
  }
  // For "OSS abc:xyz=" the last colon is at 7, so the key id is the 3 characters from position 4,
  // "abc", and the signature is "xyz=".
  const std::string accessKeyId = authorization.substr(4, colon - 4);
  const std::string signature = authorization.substr(colon + 1);
  auto credential = store_.credential(accessKeyId);
  if (!credential) {
    return Refusal{403, "InvalidAccessKeyId",
                   "The OSS Access Key Id you provided does not exist in our records."};
  }
  const std::string token = request.get_header_value("x-oss-security-token");
  // The credential holds only a digest of its token, so the token sent is digested before
  // comparing. A request without a token is refused even when its key id is known.
  if (token.empty() || StorageStore::tokenDigest(token) != credential->tokenDigest) {
    return Refusal{403, "InvalidSecurityToken", "The security token you provided is invalid."};
  }
  const long long now = static_cast<long long>(std::time(nullptr));
  // The expiry second itself already counts as expired.
  if (now >= credential->expires) {
    return Refusal{403, "SecurityTokenExpired", "The security token you provided has expired."};
  }
  platform::HttpHeaders headers;
  for (const auto& [name, value] : request.headers) headers.add(name, value);
  // x-oss-date wins over Date when both are sent. A winning header that does not parse is refused,
  // without falling back to the other.
  const auto date = headers.get("x-oss-date") ? headers.get("x-oss-date") : headers.get("Date");
  const auto sent = date ? parseHttpDate(*date) : std::nullopt;
  if (!sent) return Refusal{403, "AccessDenied", "OSS authentication requires a valid Date."};
  // The absolute difference refuses a clock that runs ahead just like one that runs behind.
  if (std::llabs(*sent - now) > kAllowedSkewSeconds) {
    return Refusal{403, "RequestTimeTooSkewed",
                   "The difference between the request time and the current time is too large."};
  }
  // The signature is computed again from the request as it arrived: method, headers, bucket, key
  // and query. The credential's secret is the one input that the client does not send.
  const std::string canonical = ObjectStorageSigner::canonicalString(
      request.method, headers,
      ObjectStorageSigner::canonicalResource(StorageStore::kBucket, key, queryOf(request)));
  const std::string expected = ObjectStorageSigner::signature(credential->secret, canonical);
  // CRYPTO_memcmp takes the same time wherever the bytes differ, but it reads a fixed length from
  // both sides, so the sizes must be compared first.
  if (expected.size() != signature.size() ||
      CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) != 0) {
    return Refusal{403, "SignatureDoesNotMatch",
                   "The request signature we calculated does not match the signature you "
                   "provided. Check your key and signing method."};
  }
  return std::nullopt;
}

// The common gate of put, post and remove. Text is judged before the signature, so a key that is
// not UTF-8 gets 400 even on an unsigned request.
std::optional<StorageEndpoint::Refusal> StorageEndpoint::refusedChange(
    const httplib::Request& request, const std::string& key) {
  if (auto refusal = refusedText(request, key)) return refusal;
  return authorize(request, key);
}

std::optional<StorageStore::Upload> StorageEndpoint::uploadOf(const httplib::Request& request,
                                                              const std::string& key) {
  auto upload = store_.upload(request.get_param_value("uploadId"));
  // The signature covers the key in the URL, so an upload id sent under a different key is treated
  // as unknown rather than acted on.
  if (!upload || upload->key != key) return std::nullopt;
  return upload;
}

void StorageEndpoint::get(const httplib::Request& request, httplib::Response& response) {
  const std::string key = request.matches[1];
  if (auto refusal = refusedText(request, key)) {
    return refuse(response, refusal->status, refusal->code, refusal->message);
  }
  // The bucket is public-read: a signed request must be valid, an unsigned one may read.
  if (request.has_header("Authorization")) {
    if (auto refusal = authorize(request, key)) {
      return refuse(response, refusal->status, refusal->code, refusal->message);
    }
  }
  auto object = store_.object(key);
  if (!object) return refuse(response, 404, "NoSuchKey", "The specified key does not exist.");
  // The object is streamed: a multi-range request gets it whole.
  if (!HttpChecks::settleRanges(request, static_cast<std::uint64_t>(object->size), true)) {
    return HttpChecks::refuseRange(response, static_cast<std::uint64_t>(object->size));
  }
  response.set_header("ETag", quotedTag(object->eTag));
  response.set_header("Accept-Ranges", "bytes");
  const std::string type =
      object->contentType.empty() ? "application/octet-stream" : object->contentType;
  // An empty object has no bytes to stream, so it gets an empty body and no content provider.
  if (object->size == 0) {
    response.set_content("", type);
    return;
  }
  // The provider runs after this method has returned and `object` is gone, so it captures a copy
  // of the path.
  const fs::path file = object->file;
  response.set_content_provider(
      static_cast<std::size_t>(object->size), type,
      [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        in.seekg(static_cast<std::streamoff>(offset));
        // At most 256 KiB is held at a time: a request for 600 KiB goes out as 256, 256 and 88.
        std::vector<char> buffer(std::min<std::size_t>(length, 256 * 1024));
        while (length > 0 && in) {
          in.read(buffer.data(), static_cast<std::streamsize>(std::min(length, buffer.size())));
          const auto got = static_cast<std::size_t>(in.gcount());
          // Reading nothing while bytes are still due means the file is shorter than the recorded
          // size. Returning false breaks the response off instead of ending it as if it were
          // whole; a client that has gone away ends it the same way.
          if (got == 0 || !sink.write(buffer.data(), got)) return false;
          length -= got;
        }
        return length == 0;
      });
}

// Everything that can be refused from the URL and headers is refused before the body is stored,
// with the body drained. After that the body goes to a temporary file, its digest is checked, and
// the store receives it as a part or as a whole object.
void StorageEndpoint::put(const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& read) {
  const std::string key = request.matches[1];
  auto refusal = refusedChange(request, key);
  if (refusal) {
    drain(read);
    return refuse(response, refusal->status, refusal->code, refusal->message);
  }
  // Either parameter alone makes this a part upload. With the other one missing it fails the
  // checks below, so a half-formed part request never replaces the whole object at the key.
  const bool isPart = request.has_param("partNumber") || request.has_param("uploadId");
  std::optional<StorageStore::Upload> upload;
  int number = 0;
  if (isPart) {
    const std::string text = request.get_param_value("partNumber");
    try {
      std::size_t used = 0;
      number = std::stoi(text, &used);
      // stoi stops at the first character that is no digit: "12abc" uses 2 of 5 characters and is
      // turned into 0, which the range check refuses. Empty text or a number too large for int
      // throws and ends up the same way.
      if (used != text.size()) number = 0;
    } catch (const std::exception&) {
      number = 0;
    }
    if (number < 1 || number > 10000) {
      drain(read);
      return refuse(response, 400, "InvalidArgument",
                    "Part number must be an integer between 1 and 10000, inclusive.");
    }
    // Looked up before the body is read, so a part for an unknown upload leaves no file behind.
    upload = uploadOf(request, key);
    if (!upload) {
      drain(read);
      return refuseUnknownUpload(response);
    }
  }
  auto written = writeBody(read, store_.newTemporaryFile());
  if (!written) {
    return refuse(response, 400, "IncompleteBody", "The body did not arrive whole.");
  }
  if (!digestMatches(request, written->md5)) {
    // The store has not been given the file yet, so it is removed here.
    fs::remove(written->file);
    return refuse(response, 400, "InvalidDigest",
                  "The Content-MD5 you specified did not match what we received.");
  }
  // The ETag is the MD5 as 32 upper-case hex digits, the same form that post() gives to the tags
  // in a part list, so the two can be compared directly.
  const std::string eTag = unquotedUpper(platform::Crypto::hex(written->md5));
  if (isPart) {
    // The wait comes before the part is stored, so the part is neither recorded nor reported while
    // it lasts.
    if (partDelay_ > 0 && wait_) wait_(partDelay_);
    try {
      store_.putPart(upload->uploadId, number, written->file, eTag, written->size);
    } catch (const std::runtime_error&) {
      return refuseUnknownUpload(response);
    }
    // Told once the part is stored and before the client has its answer.
    if (partSink_) partSink_(upload->uploadId, number);
  } else {
    const std::string type = request.get_header_value("Content-Type");
    store_.putObject(key, written->file, eTag, written->size, type);
  }
  response.set_header("ETag", quotedTag(eTag));
  response.status = 200;
}

// Serves the two ends of a multipart upload: "uploads" opens one and returns its id, "uploadId"
// completes one from the XML list in the body. With neither parameter the answer is 405.
void StorageEndpoint::post(const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& read) {
  const std::string key = request.matches[1];
  auto refusal = refusedChange(request, key);
  if (refusal) {
    drain(read);
    return refuse(response, refusal->status, refusal->code, refusal->message);
  }
  if (request.has_param("uploads")) {
    drain(read);
    // The object's content type is taken from this opening request; the completing one passes only
    // the upload and its part numbers on.
    const auto upload = store_.initiateUpload(key, request.get_header_value("Content-Type"));
    return answer(response, 200,
                  xmlDocument("InitiateMultipartUploadResult", {{"Bucket", StorageStore::kBucket},
                                                                {"Key", key},
                                                                {"UploadId", upload.uploadId}}));
  }
  if (!request.has_param("uploadId")) {
    drain(read);
    return refuse(response, 405, "MethodNotAllowed",
                  "The specified method is not allowed against this resource.");
  }
  auto upload = uploadOf(request, key);
  std::string body;
  // The body is read before the unknown upload is refused, so that its bytes do not stay behind on
  // the connection. Returning false stops the reading once the limit is passed; a body of exactly
  // the limit is still accepted.
  const bool arrived = read([&](const char* data, std::size_t length) {
    body.append(data, length);
    return body.size() <= kMaxCompletionBytes;
  });
  if (!upload) return refuseUnknownUpload(response);
  if (!arrived) return refuse(response, 400, "MalformedXML", "The part list is too long.");
  if (!digestMatches(request, platform::Crypto::md5(body))) {
    return refuse(response, 400, "InvalidDigest",
                  "The Content-MD5 you specified did not match what we received.");
  }
  auto document = ObjectStorageXml::parse(body);
  std::vector<std::pair<int, std::string>> listed;
  bool wellFormed = document && document->root == "CompleteMultipartUpload";
  if (wellFormed) {
    for (const auto& record : document->records) {
      auto number = record.fields.find("PartNumber");
      auto eTag = record.fields.find("ETag");
      // One record of another name, or a Part lacking its number or tag, spoils the whole list;
      // nothing is skipped.
      if (record.name != "Part" || number == record.fields.end() || eTag == record.fields.end()) {
        wellFormed = false;
        break;
      }
      try {
        listed.emplace_back(std::stoi(number->second), unquotedUpper(eTag->second));
      } catch (const std::exception&) {
        wellFormed = false;
        break;
      }
    }
  }
  // A well-formed list without parts is refused too, as there would be nothing to build an object
  // from.
  if (!wellFormed || listed.empty()) {
    return refuse(response, 400, "MalformedXML",
                  "The XML you provided was not well-formed or did not validate against our "
                  "published schema.");
  }
  const auto stored = store_.parts(upload->uploadId);
  std::vector<int> numbers;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const auto& [number, eTag] = listed[i];
    // Numbers must rise strictly, so 1, 2, 2 is refused at the third entry because 2 <= 2. Gaps
    // such as 1, 5, 9 are allowed.
    if (i > 0 && number <= listed[i - 1].first) {
      return refuse(response, 400, "InvalidPartOrder",
                    "The list of parts was not in ascending order.");
    }
    auto part = stored.find(number);
    // The tag must be that of the part as stored now. If a part was sent again with other
    // contents, a list with its former tag is refused.
    if (part == stored.end() || part->second.eTag != eTag) {
      return refuse(response, 400, "InvalidPart",
                    "One or more of the specified parts could not be found or the specified "
                    "entity tag might not have matched the part's entity tag.");
    }
    numbers.push_back(number);
  }
  // Sizes are judged once every listed part is known to be stored.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (stored.at(numbers[i]).size < kMinPartBytes) {
      return refuse(response, 400, "EntityTooSmall",
                    "Your proposed upload is smaller than the minimum allowed size.");
    }
  }
  // Only the listed numbers are passed on, in ascending order. The upload may have ended since it
  // was looked up, and getting no object back is answered as an unknown upload.
  const auto object = store_.completeUpload(*upload, numbers);
  if (!object) {
    return refuseUnknownUpload(response);
  }
  const std::string location = "http://" + request.get_header_value("Host") + kPrefix + key;
  const std::string result =
      xmlDocument("CompleteMultipartUploadResult", {{"Location", location},
                                                    {"Bucket", StorageStore::kBucket},
                                                    {"Key", key},
                                                    {"ETag", quotedTag(object->eTag)}});
  // exchange reads and clears the flag in one step, so of two completions at once only one has its
  // answer cut. By now the object is complete, so the client loses the answer but not the result.
  if (cutsCompletionAnswer_.exchange(false)) {
    cutAnswerMidBody(response, 200, result, "application/xml");
    return;
  }
  answer(response, 200, result);
}

void StorageEndpoint::remove(const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& read) {
  // A body means nothing here; it is dropped as it comes rather than held.
  drain(read);
  const std::string key = request.matches[1];
  auto refusal = refusedChange(request, key);
  if (refusal) return refuse(response, refusal->status, refusal->code, refusal->message);
  // Only an upload is ended here; stored objects stay.
  if (!request.has_param("uploadId")) {
    return refuse(response, 405, "MethodNotAllowed",
                  "The specified method is not allowed against this resource.");
  }
  const auto upload = uploadOf(request, key);
  // abortUpload runs only for an upload that belongs to this key. Its false, like a failed lookup,
  // gives 404, so repeating a DELETE that succeeded does not give a second 204.
  if (!upload || !store_.abortUpload(upload->uploadId)) {
    return refuseUnknownUpload(response);
  }
  response.status = 204;
}

}  // namespace sywservice
