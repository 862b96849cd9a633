#include "StorageFixture.h"

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Application.h"

using platform::testing::FakeAnswer;
using platform::testing::RecordedRequest;

namespace {
FakeAnswer storageXml(const std::string& body, int status = 200) {
  return FakeAnswer::text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body, status,
                          "application/xml");
}
FakeAnswer storageError(const std::string& code, int status) {
  return storageXml("<Error><Code>" + code + "</Code><Message>refused by the test</Message>" +
                        "<RequestId>R1</RequestId></Error>",
                    status);
}
std::string queryValue(const std::string& target, const std::string& name) {
  std::smatch match;
  const std::regex pattern("[?&]" + name + "=([^&]*)");
  return std::regex_search(target, match, pattern) ? match[1].str() : std::string();
}
}  // namespace

StorageFixture::StorageFixture() : driver({375, 667}) {
  platform::Config::shared().set("service.production", service.baseURL());
  platform::Config::shared().set("service.test", service.baseURL());
  platform::Config::shared().set("objectStorage.plainHttpHosts", {"127.0.0.1"});
  YQGlobalConfig::setProductionMode(false);
  YQGlobalConfig::saveUserId("1001");
  window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
  window->makeKeyAndVisible();
  install();
}

StorageFixture::~StorageFixture() {
  holdFromPart = 0;
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
  service.stop();
}

void StorageFixture::install() {
  service.on("GET", "/account/v1/aliyunstss/ossv", [this](const RecordedRequest&) {
    if (refuseCredentials) return FakeAnswer::json({{"error", "no"}}, 500);
    const int issued = ++credentialsIssued;
    return FakeAnswer::json({{"bucket", "b"},
                             {"endpoint", "127.0.0.1:" + std::to_string(service.port())},
                             {"domain", "http://media.test/b"},
                             {"Credentials",
                              {{"AccessKeyId", "STS.key" + std::to_string(issued)},
                               {"AccessKeySecret", kSecret},
                               {"SecurityToken", kToken},
                               {"Expiration", "2030-01-01T00:00:00Z"}}}});
  });
  service.on("POST", "/b/.*", [this](const RecordedRequest& request) {
    if (request.target.find("?uploads") != std::string::npos) {
      if (refuseInitiation) return storageError("AccessDenied", 403);
      std::lock_guard lock(mutex_);
      return storageXml("<InitiateMultipartUploadResult><UploadId>U" +
                        std::to_string(++nextUpload_) +
                        "</UploadId></InitiateMultipartUploadResult>");
    }
    if (isForgotten(request.target)) return storageError("NoSuchUpload", 404);
    if (refuseCompletion) return storageError("InvalidPart", 400);
    std::vector<int> parts;
    const std::regex number("<PartNumber>(\\d+)</PartNumber>");
    for (std::sregex_iterator it(request.body.begin(), request.body.end(), number), end; it != end;
         ++it) {
      parts.push_back(std::stoi((*it)[1].str()));
    }
    if (parts.empty()) return storageError("InvalidRequest", 400);
    std::lock_guard lock(mutex_);
    completed_[queryValue(request.target, "uploadId")] = parts;
    return storageXml(
        "<CompleteMultipartUploadResult><Location>L</Location><ETag>\"C\"</ETag>"
        "</CompleteMultipartUploadResult>");
  });
  service.on("DELETE", "/b/.*", [this](const RecordedRequest& request) {
    if (failAborts) return storageError("InternalError", 500);
    const std::string uploadId = queryValue(request.target, "uploadId");
    if (uploadId.empty()) return storageError("MethodNotAllowed", 405);
    if (isForgotten(request.target)) return storageError("NoSuchUpload", 404);
    forgetUpload(uploadId);
    return FakeAnswer::empty(204);
  });
  service.on("PUT", "/b/.*", [this](const RecordedRequest& request) {
    const std::string part = queryValue(request.target, "partNumber");
    if (part.empty()) return FakeAnswer::empty(200).withHeader("ETag", "\"P\"");
    if (isForgotten(request.target)) return storageError("NoSuchUpload", 404);
    if (expirePartTimes > 0) {
      --expirePartTimes;
      return storageError("SecurityTokenExpired", 403);
    }
    if (failPartTimes > 0) {
      --failPartTimes;
      return storageError("InternalError", 500);
    }
    // Held in the service's own thread, as a slow storage would; a client that gave up
    // meanwhile never reads the answer.
    while (holdFromPart > 0 && std::stoi(part) >= holdFromPart) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FakeAnswer::empty(200).withHeader("ETag", "\"E" + part + "\"");
  });
}

void StorageFixture::forgetUpload(const std::string& uploadId) {
  std::lock_guard lock(mutex_);
  forgotten_.insert(uploadId);
}

bool StorageFixture::isForgotten(const std::string& target) const {
  std::lock_guard lock(mutex_);
  return forgotten_.count(queryValue(target, "uploadId")) > 0;
}

bool StorageFixture::waitFor(const std::function<bool()>& done, double seconds) {
  return platform::MainQueue::shared().runUntil(done, seconds);
}

bool StorageFixture::staysQuiet(const std::function<bool()>& changed) {
  return !platform::MainQueue::shared().runUntil(changed, 0.3);
}

std::filesystem::path StorageFixture::temporaryFile(const std::string& name, std::int64_t size) {
  const auto file = platform::Folders::temporary() / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  for (std::int64_t i = 0; i < size; ++i) out.put(static_cast<char>('a' + i % 26));
  return file;
}

std::vector<std::string> StorageFixture::abortsSent() const {
  std::vector<std::string> ids;
  for (const auto& request : service.requests("DELETE", "/b/.*")) {
    ids.push_back(queryValue(request.target, "uploadId"));
  }
  return ids;
}

std::vector<int> StorageFixture::partNumbersSent(const std::string& uploadId) const {
  std::vector<int> numbers;
  for (const auto& request : service.requests("PUT", "/b/.*")) {
    const std::string part = queryValue(request.target, "partNumber");
    if (part.empty()) continue;
    if (!uploadId.empty() && queryValue(request.target, "uploadId") != uploadId) continue;
    numbers.push_back(std::stoi(part));
  }
  return numbers;
}

std::size_t StorageFixture::initiations() const {
  std::size_t count = 0;
  for (const auto& request : service.requests("POST", "/b/.*")) {
    if (request.target.find("?uploads") != std::string::npos) ++count;
  }
  return count;
}

std::size_t StorageFixture::completions() const {
  return service.requests("POST", "/b/.*").size() - initiations();
}

std::size_t StorageFixture::puts() const {
  std::size_t count = 0;
  for (const auto& request : service.requests("PUT", "/b/.*")) {
    if (queryValue(request.target, "partNumber").empty()) ++count;
  }
  return count;
}

std::size_t StorageFixture::credentialRequests() const {
  return service.requests("GET", "/account/v1/aliyunstss/ossv").size();
}

std::map<std::string, std::vector<int>> StorageFixture::completedParts() const {
  std::lock_guard lock(mutex_);
  return completed_;
}
