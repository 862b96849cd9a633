#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/CallOutcome.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/ObjectStorageTask.h"

namespace platform {

class HttpSession;

// A temporary credential of the storage service. The expiry is GMT text as the service gave it.
struct ObjectStorageCredentials {
  std::string accessKeyId;
  std::string accessKeySecret;
  std::string securityToken;
  std::string expiration;
};
// Asked before every request (each attempt): the credential to sign it with, or nothing.
using ObjectStorageCredentialProvider = std::function<std::optional<ObjectStorageCredentials>()>;

struct ObjectStorageConfiguration {
  // Further attempts after a request failed for a reason that may pass (CallOutcome: not now,
  // or unknown for a request the storage cannot act on twice), each after a pause that starts
  // at `firstRetryPause` seconds and doubles.
  int maxRetryCount = 3;
  double firstRetryPause = 1;
  // Seconds without any byte moving before a request fails with kTimedOut.
  double timeoutInterval = 30;
  // Hosts reached over plain HTTP (a test service on loopback); every other host over HTTPS,
  // since requests carry a temporary security token.
  std::set<std::string> plainHttpHosts;

  // The defaults with the plain-HTTP hosts of the configuration ("objectStorage.plainHttpHosts").
  static ObjectStorageConfiguration fromConfig();
};

// One stored part of a multipart upload.
struct ObjectStoragePart {
  int partNumber = 0;
  std::string eTag;
  std::int64_t size = 0;
  bool operator==(const ObjectStoragePart&) const = default;
};

// Bytes moved by the last report, all bytes so far, all bytes expected (-1 when unknown).
using ObjectStorageProgress =
    std::function<void(std::int64_t bytes, std::int64_t totalBytes, std::int64_t totalExpected)>;

// A client of the object-storage protocol over the platform's HTTP engine: put object,
// initiate multipart upload, upload part, complete multipart upload, abort multipart upload
// and get object, each signed with the credential of the moment. The bucket is part of the host
// name, or the first segment of the path when the endpoint is an IP address; the signed resource is
// "/bucket/key" either way. Progress and the ends of operations come on the client's own
// transfer thread. A refusal of the service becomes an error of kErrorDomain whose code is the
// HTTP status and whose user info holds the protocol's "Code" and "Message".
// Operations in flight keep their client alive.
class ObjectStorageClient : public std::enable_shared_from_this<ObjectStorageClient> {
 public:
  static constexpr const char* kErrorDomain = CallOutcome::kStorageDomain;

  // `endpoint` is a host with an optional port ("oss.example.com", "127.0.0.1:8080"); a
  // scheme in front of it is ignored (the configuration decides HTTP or HTTPS).
  static std::shared_ptr<ObjectStorageClient> make(std::string endpoint,
                                                   ObjectStorageCredentialProvider credentials,
                                                   ObjectStorageConfiguration configuration = {});
  ~ObjectStorageClient();
  ObjectStorageClient(const ObjectStorageClient&) = delete;
  ObjectStorageClient& operator=(const ObjectStorageClient&) = delete;

  struct PutObjectRequest {
    std::string bucket;
    std::string key;
    std::filesystem::path file;  // streamed as it is sent
    std::string contentType = "application/octet-stream";
    ObjectStorageProgress progress;
  };
  struct PutObjectResult {
    std::string eTag;
  };
  ObjectStorageTaskPtr<PutObjectResult> putObject(PutObjectRequest request);

  struct InitiateMultipartUploadRequest {
    std::string bucket;
    std::string key;
    std::string contentType = "application/octet-stream";
  };
  struct InitiateMultipartUploadResult {
    std::string uploadId;
  };
  ObjectStorageTaskPtr<InitiateMultipartUploadResult> initiateMultipartUpload(
      InitiateMultipartUploadRequest request);

  struct UploadPartRequest {
    std::string bucket;
    std::string key;
    std::string uploadId;
    int partNumber = 1;
    std::string data;  // the one part, in memory, unless `file` names it
    ObjectStorageProgress progress;
    // The part read from its file as it is sent, so it is never copied into memory.
    std::optional<HttpRequest::FileBody> file = std::nullopt;
  };
  struct UploadPartResult {
    std::string eTag;
  };
  ObjectStorageTaskPtr<UploadPartResult> uploadPart(UploadPartRequest request);

  struct CompleteMultipartUploadRequest {
    std::string bucket;
    std::string key;
    std::string uploadId;
    std::vector<ObjectStoragePart> parts;  // part numbers with their entity tags
  };
  struct CompleteMultipartUploadResult {
    std::string location;
    std::string eTag;
  };
  // An error document is a failure whatever the status it came with.
  ObjectStorageTaskPtr<CompleteMultipartUploadResult> completeMultipartUpload(
      CompleteMultipartUploadRequest request);

  struct AbortMultipartUploadRequest {
    std::string bucket;
    std::string key;
    std::string uploadId;
  };
  struct AbortMultipartUploadResult {};
  // Ends an upload and drops its stored parts; an unknown or ended upload is refused
  // ("NoSuchUpload").
  ObjectStorageTaskPtr<AbortMultipartUploadResult> abortMultipartUpload(
      AbortMultipartUploadRequest request);

  struct GetObjectRequest {
    std::string bucket;
    std::string key;
    std::filesystem::path file;  // written when the object has arrived whole
    // First and last byte (inclusive) of a range; the whole object when absent.
    std::optional<std::pair<std::int64_t, std::int64_t>> range;
    ObjectStorageProgress progress;
  };
  struct GetObjectResult {
    std::filesystem::path file;
    std::int64_t size = 0;
    int statusCode = 0;  // 200, or 206 for a range
    std::string eTag;
  };
  ObjectStorageTaskPtr<GetObjectResult> getObject(GetObjectRequest request);

  struct HeadObjectRequest {
    std::string bucket;
    std::string key;
  };
  struct HeadObjectResult {
    bool exists = false;  // a 404 answer is the storage saying it holds no such object
    std::int64_t size = 0;
    std::string eTag;
  };
  // Asks whether the storage holds an object, and its size.
  ObjectStorageTaskPtr<HeadObjectResult> headObject(HeadObjectRequest request);

  // The address of an object (no query), as requests reach it.
  std::string objectURL(const std::string& bucket, const std::string& key) const;
  const ObjectStorageConfiguration& configuration() const { return configuration_; }

  // The error a refusal of the service reads as (the XML error document of the answer).
  static Error errorFromAnswer(int statusCode, const std::string& body);
  // Whether an error is the service's answer that it no longer knows an upload ("NoSuchUpload":
  // expired, aborted or completed already), so that none of its parts can be stored any more.
  static bool isUnknownUpload(const Error& error);

 private:
  ObjectStorageClient(std::string endpoint, ObjectStorageCredentialProvider credentials,
                      ObjectStorageConfiguration configuration);
  struct Exchange;
  static std::shared_ptr<Exchange> exchangeFor(std::string method, std::string bucket,
                                               std::string key);
  template <class T>
  using Interpret = std::function<std::optional<T>(const HttpResponse&, const std::string& body,
                                                   const std::optional<std::filesystem::path>&,
                                                   std::optional<Error>& error)>;
  template <class T>
  ObjectStorageTaskPtr<T> run(std::shared_ptr<Exchange> exchange, Interpret<T> interpret);
  template <class T>
  void attempt(std::shared_ptr<Exchange> exchange, Interpret<T> interpret,
               ObjectStorageTaskPtr<T> task, int number);
  std::optional<HttpRequest> signedRequest(const Exchange& exchange) const;
  // Whether a failed attempt is sent again (after its pause): what the outcome rule counts as
  // worth another try, except what the caller must act on first (a credential the storage
  // refused, an upload it no longer knows).
  static bool isRetryable(const Error& error);

  std::string hostPort_;
  std::string host_;
  bool hostIsAddress_ = false;
  ObjectStorageCredentialProvider credentials_;
  ObjectStorageConfiguration configuration_;
  std::shared_ptr<HttpSession> session_;
};

}  // namespace platform
