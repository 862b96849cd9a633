#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/StorageStore.h"

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace sywservice {

class ServiceStore;

// The object-storage endpoint of the sample service, under "/<bucket>/<key>" (the bucket as
// the first segment of the path, as clients address a storage endpoint given as an IP
// address): put object, initiate multipart upload, upload part, complete multipart upload,
// abort multipart upload and get object (also with byte ranges). Objects are never deleted. Every
// request that changes the bucket must carry a valid signature and security token of a credential
// the service issued; completed objects may also be read without one (a public-read bucket), which
// is how published media plays. Refusals are the protocol's XML error documents, and nothing is
// kept for a refused request.
class StorageEndpoint {
 public:
  // Bodies up to this size are accepted (a single put).
  static constexpr std::size_t kMaxBodyBytes = std::size_t{5} * 1024 * 1024 * 1024;

  StorageEndpoint(ServiceStore& store, std::filesystem::path folder);
  ~StorageEndpoint();

  // Adds the endpoint's handlers; call before any catch-all handler is added.
  void mount(httplib::Server& server);
  // Whether a request path belongs to the endpoint.
  static bool handles(const std::string& path);

  // Told of each part it has stored (set before serving).
  using PartSink = std::function<void(const std::string& uploadId, int partNumber)>;
  void setPartSink(PartSink sink) { partSink_ = std::move(sink); }
  // Each part takes `seconds` longer before it is stored, waited out by `wait` (so that a
  // person can stop the application in the middle of an upload). Set before serving.
  using Wait = std::function<void(double seconds)>;
  void setPartDelay(double seconds, Wait wait) {
    partDelay_ = seconds;
    wait_ = std::move(wait);
  }
  // The next completion completes its object, then its answer is cut mid-body (set before
  // serving).
  void cutFirstCompletionAnswer() { cutsCompletionAnswer_ = true; }

 private:
  struct Refusal;
  void get(const httplib::Request& request, httplib::Response& response);
  void put(const httplib::Request& request, httplib::Response& response,
           const httplib::ContentReader& read);
  void post(const httplib::Request& request, httplib::Response& response,
            const httplib::ContentReader& read);
  void remove(const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& read);
  std::optional<Refusal> authorize(const httplib::Request& request, const std::string& key);
  static std::optional<Refusal> refusedText(const httplib::Request& request,
                                            const std::string& key);
  // What refuses a request that changes the bucket: its text, else its signature.
  std::optional<Refusal> refusedChange(const httplib::Request& request, const std::string& key);
  // The upload a request's "uploadId" names, when it is an upload of `key`.
  std::optional<StorageStore::Upload> uploadOf(const httplib::Request& request,
                                               const std::string& key);

  StorageStore store_;
  PartSink partSink_;
  double partDelay_ = 0;
  Wait wait_;
  std::atomic<bool> cutsCompletionAnswer_{false};
};

}  // namespace sywservice
