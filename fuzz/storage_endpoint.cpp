// Requests to the sample service's object-storage endpoint, signed with a credential the
// service issued so that they reach past the signature check. The input's lines are the
// method (GET, PUT, POST or DELETE), the key, the query ("uploads", "partNumber=1&uploadId=…",
// where "$upload" stands for the last upload the service began) and the Content-Type; the rest
// is the body, of which a GET sends its first line as its Range. Whatever a request holds, the
// service answers with something other than a server error, a refused request leaves no file
// behind, an answer to ranges is whole (as long as its Content-Length says) with at most one
// Content-Range, and an aborted upload leaves none of its parts.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzHome.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/ObjectStorageSigner.h"
#include "server/SampleService.h"
#include "server/ServiceOptions.h"
#include "server/StorageStore.h"

namespace {

using platform::ObjectStorageSigner;
using sywservice::StorageStore;

struct Service {
  std::filesystem::path data = fuzz::home() / "service";
  std::unique_ptr<sywservice::SampleService> service;
  nlohmann::json credentials;
  std::string lastUploadId;

  Service() {
    sywservice::ServiceOptions options;
    options.dataDir = data;
    options.resourcesDir = sywservice::ServiceOptions::defaultResourcesDir();
    service = std::make_unique<sywservice::SampleService>(options);
    service->setTextSink([](const std::string&, const std::string&, const std::string&) {});
    service->start();
    credentials = StorageStore::issueCredentials(service->store(), "1001");
  }
};

Service& running() {
  static Service service;
  return service;
}

std::string nextLine(std::string_view& rest) {
  const auto end = rest.find('\n');
  const std::string line(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Service& world = running();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string method = nextLine(rest);
  if (method != "GET" && method != "PUT" && method != "POST" && method != "DELETE") return 0;
  const std::string key = nextLine(rest);
  std::string queryText = nextLine(rest);
  for (auto at = queryText.find("$upload"); at != std::string::npos;
       at = queryText.find("$upload", at + world.lastUploadId.size())) {
    queryText.replace(at, 7, world.lastUploadId);
  }
  const std::string contentType = nextLine(rest);
  const std::string body(rest);
  const std::string range = method == "GET" ? nextLine(rest) : "";
  if (key.empty() || contentType.find('\r') != std::string::npos ||
      range.find('\r') != std::string::npos)
    return 0;

  std::multimap<std::string, std::string> query;
  std::string target =
      "/" + std::string(StorageStore::kBucket) + "/" + ObjectStorageSigner::escaped(key, true);
  for (std::string_view pairs = queryText; !pairs.empty();) {
    const auto end = pairs.find('&');
    const std::string pair(pairs.substr(0, end));
    pairs = end == std::string_view::npos ? std::string_view() : pairs.substr(end + 1);
    const auto equals = pair.find('=');
    const std::string name = pair.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
    if (name.empty()) continue;
    target += (query.empty() ? "?" : "&") + ObjectStorageSigner::escaped(name, false) +
              (value.empty() ? "" : "=" + ObjectStorageSigner::escaped(value, false));
    query.emplace(name, value);
  }

  platform::HttpHeaders signedHeaders;
  signedHeaders.set("Date", ObjectStorageSigner::httpDate());
  signedHeaders.set("x-oss-security-token", world.credentials.at("SecurityToken"));
  if (!contentType.empty()) signedHeaders.set("Content-Type", contentType);
  const std::string canonical = ObjectStorageSigner::canonicalString(
      method, signedHeaders,
      ObjectStorageSigner::canonicalResource(StorageStore::kBucket, key, query));
  httplib::Headers headers;
  for (const auto& [name, value] : signedHeaders.fields()) {
    if (name != "Content-Type") headers.emplace(name, value);
  }
  headers.emplace("Authorization", ObjectStorageSigner::authorization(
                                       world.credentials.at("AccessKeyId"),
                                       world.credentials.at("AccessKeySecret"), canonical));
  if (!range.empty()) headers.emplace("Range", range);

  httplib::Client client("127.0.0.1", world.service->port());
  client.set_url_encode(false);
  httplib::Result answer =
      method == "GET"    ? client.Get(target.c_str(), headers)
      : method == "PUT"  ? client.Put(target.c_str(), headers, body, contentType.c_str())
      : method == "POST" ? client.Post(target.c_str(), headers, body, contentType.c_str())
                         : client.Delete(target.c_str(), headers, body, contentType.c_str());
  // A connection cut inside the answer: fewer bytes than its Content-Length.
  if (!answer) {
    if (!range.empty()) __builtin_trap();
    return 0;
  }
  if (answer->status >= 500) __builtin_trap();
  if (answer->get_header_value_count("Content-Range") > 1) __builtin_trap();
  if (answer->status >= 400 && !std::filesystem::is_empty(world.data / "storage" / "incoming")) {
    __builtin_trap();
  }
  if (method == "DELETE" && answer->status / 100 == 2) {
    // Only an upload is ever deleted, and with it every stored part.
    const auto upload = query.find("uploadId");
    if (upload == query.end() || answer->status != 204 || !answer->body.empty()) __builtin_trap();
    if (std::filesystem::exists(world.data / "storage" / "parts" / upload->second)) {
      __builtin_trap();
    }
  }
  if (const auto start = answer->body.find("<UploadId>"); start != std::string::npos) {
    const auto end = answer->body.find("</UploadId>", start);
    if (end != std::string::npos)
      world.lastUploadId = answer->body.substr(start + 10, end - start - 10);
  }
  return 0;
}
