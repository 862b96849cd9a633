/*
 * Sets up a signed-in user and scripts a local service to stand in for the credentials call and a
 * bucket's multipart uploads. Responders run on the service's threads: they consult the switches a
 * test sets, then change the maps of parts, objects and ended uploads under one mutex. An upload
 * goes from initiation through its parts to completion or abort, after which its id is kept as
 * forgotten and answered 404. The waiting helpers drive the main queue from the test, and the
 * counting ones read either the service's request log or those maps.
 */
#include "StorageFixture.h"

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>
#include <utility>

#include "WorkOnItsWay.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/media/PhotoLibrary.h"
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
// Takes the text up to the next "&", undecoded: "uploadId" in "/b/k?partNumber=3&uploadId=U1"
// gives "U1". An absent name and an empty value both give an empty string.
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
  // A refused post's recording goes to the photo library, which the user let the application
  // use.
  platform::Permissions::shared().setPhotoLibrary(platform::AuthorizationStatus::Authorized);
  std::filesystem::create_directories(photoFolder());
  platform::PhotoLibrary::shared().setFolder(photoFolder());
  install();
}

StorageFixture::~StorageFixture() {
  // A responder sleeping on a hold leaves its loop only once the hold is cleared, so both are
  // cleared before the service is stopped.
  holdFromPart = 0;
  holdCredentials = false;
  for (const auto& shown : platform::Application::shared().windows()) shown->setHidden(true);
  platform::MainQueue::shared().runUntilIdle();
  // The mutex and maps the responders use are declared after the service, so they are destroyed
  // before it; it is stopped here while they still exist.
  service.stop();
  platform::PhotoLibrary::shared().setFolder(std::nullopt);
  platform::Permissions::shared().reset();
}

void StorageFixture::install() {
  service.on("GET", "/account/v1/aliyunstss/ossv", [this](const RecordedRequest&) {
    while (holdCredentials) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Read after the hold, so a test can decide on a refusal while the request is still waiting.
    if (refuseCredentials) return FakeAnswer::json({{"error", "no"}}, 500);
    if (refuseCredentialsTimes > 0) {
      --refuseCredentialsTimes;
      return FakeAnswer::json({{"error", "no"}}, 500);
    }
    // Refusals return before this point, so the first credentials issued carry "STS.key1" however
    // many requests were refused earlier. The number lets a test tell one issue from the next.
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
    // Initiation and completion are both POSTs to the object. "?uploads" marks the first; a
    // completion's "?uploadId=U1" does not contain it.
    if (request.target.find("?uploads") != std::string::npos) {
      if (refuseInitiation) return storageError("InvalidArgument", 400);
      if (failInitiations > 0) {
        --failInitiations;
        return storageError("ServiceUnavailable", 503);
      }
      // Run before the lock below is taken: runOnce locks the same non-recursive mutex, and so may
      // the hook, for instance through forgetUpload.
      runOnce(beforeInitiationAnswer_);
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
    const std::string uploadId = queryValue(request.target, "uploadId");
    {
      // One lock covers the whole change, so a reader never sees the object stored while its
      // upload still counts as open.
      std::lock_guard lock(mutex_);
      completed_[uploadId] = parts;
      std::int64_t size = 0;
      // Parts of 100 and 40 bytes make an object of 140. A listed number that was never stored
      // adds 0.
      for (int part : parts) size += partSizes_[uploadId][part];
      // Drops the leading "/b/", so "/b/video/a.mp4" is kept under "video/a.mp4", the key the HEAD
      // responder looks up.
      objects_[request.path.substr(3)] = size;
      partSizes_.erase(uploadId);
      // Completed, the upload is over: a second completion is told it no longer exists.
      forgotten_.insert(uploadId);
    }
    runOnce(beforeCompletionAnswer_);
    const std::string done =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CompleteMultipartUploadResult>"
        "<Location>L</Location><ETag>\"C\"</ETag></CompleteMultipartUploadResult>";
    // The cut comes after the state has changed: a client that repeats the completion gets
    // "NoSuchUpload", and a HEAD on the key shows that the object is there.
    if (cutCompletions > 0) {
      --cutCompletions;
      return FakeAnswer::droppedMidBody(done, 20);
    }
    return FakeAnswer::text(done, 200, "application/xml");
  });
  service.on("HEAD", "/b/.*", [this](const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const auto found = objects_.find(request.path.substr(3));
    if (found == objects_.end()) return FakeAnswer::empty(404);
    // The filler body has as many bytes as the stored object, so the answer reflects its size.
    return FakeAnswer::text(std::string(static_cast<std::size_t>(found->second), 'v'), 200,
                            "video/mp4");
  });
  service.on("DELETE", "/b/.*", [this](const RecordedRequest& request) {
    // Both refusals come before any change, so the upload and its parts stand and a later abort
    // can still end them.
    if (failAborts) return storageError("InternalError", 500);
    if (denyAborts) return storageError("AccessDenied", 403);
    const std::string uploadId = queryValue(request.target, "uploadId");
    if (uploadId.empty()) return storageError("MethodNotAllowed", 405);
    if (isForgotten(request.target)) return storageError("NoSuchUpload", 404);
    // Called outside the lock scope below because it locks the mutex itself.
    forgetUpload(uploadId);
    {
      std::lock_guard lock(mutex_);
      partSizes_.erase(uploadId);
    }
    return FakeAnswer::empty(204);
  });
  service.on("PUT", "/b/.*", [this](const RecordedRequest& request) {
    const std::string part = queryValue(request.target, "partNumber");
    // A PUT without a part number sends a whole object. It is acknowledged but not added to the
    // stored objects, so a HEAD for it answers 404.
    if (part.empty()) return FakeAnswer::empty(200).withHeader("ETag", "\"P\"");
    if (isForgotten(request.target)) return storageError("NoSuchUpload", 404);
    // Expiries are used up before failures: with one expiry and two failures set, successive parts
    // get 403, 500, 500 and then go through.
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
    {
      std::lock_guard lock(mutex_);
      // Keyed by number, so a part sent again replaces its earlier size instead of adding to it.
      partSizes_[queryValue(request.target, "uploadId")][std::stoi(part)] =
          static_cast<std::int64_t>(request.body.size());
    }
    return FakeAnswer::empty(200).withHeader("ETag", "\"E" + part + "\"");
  });
}

void StorageFixture::beforeNextInitiationAnswer(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  beforeInitiationAnswer_ = std::move(then);
}

void StorageFixture::beforeNextCompletionAnswer(std::function<void()> then) {
  std::lock_guard lock(mutex_);
  beforeCompletionAnswer_ = std::move(then);
}

void StorageFixture::runOnce(std::function<void()>& hook) {
  std::function<void()> then;
  {
    std::lock_guard lock(mutex_);
    // Emptying the hook in the same locked step is what makes it run once, even if two requests
    // arrive together.
    then = std::exchange(hook, nullptr);
  }
  if (then) then();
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

bool StorageFixture::waitWithClock(const std::function<bool()>& done, double clockSeconds,
                                   double step) {
  auto& queue = platform::MainQueue::shared();
  // The step must be above 0 for the clock to progress. With 2.5 seconds and a step of 1 the clock
  // moves three times, 3 seconds in all.
  for (double moved = 0; moved < clockSeconds; moved += step) {
    if (!waitForNothingOnItsWay(done)) return done();
    if (done()) return true;
    queue.advance(step);
  }
  // The last move of the clock may have started new calls, so they are let finish before the final
  // look.
  waitForNothingOnItsWay(done);
  return done();
}

bool StorageFixture::waitForNothingOnItsWay(const std::function<bool()>& done) {
  return waitUntilNothingOnItsWay(service, done);
}

bool StorageFixture::staysQuiet(const std::function<bool()>& changed) {
  // Returns false as soon as the change is seen; a true result costs the full 0.3 seconds.
  return !platform::MainQueue::shared().runUntil(changed, 0.3);
}

std::filesystem::path StorageFixture::temporaryFile(const std::string& name, std::int64_t size) {
  const auto file = platform::Folders::temporary() / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  // The bytes repeat from 'a' to 'z', so byte 26 is 'a' again; a size of 0 leaves an empty file.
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

// Reads the request log, so a part that was refused and sent again appears once per attempt. An
// empty id takes the parts of all uploads.
std::vector<int> StorageFixture::partNumbersSent(const std::string& uploadId) const {
  std::vector<int> numbers;
  for (const auto& request : service.requests("PUT", "/b/.*")) {
    const std::string part = queryValue(request.target, "partNumber");
    // Skips whole-object PUTs, whose empty number would make stoi throw.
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
  // Of the bucket's POSTs, those that are not initiations are completions: 5 POSTs with 2
  // initiations give 3, refused and cut ones included.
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
  // Counts refused requests too, unlike credentialsIssued: two refusals and one success give 3
  // here and 1 there.
  return service.requests("GET", "/account/v1/aliyunstss/ossv").size();
}

std::map<std::string, std::vector<int>> StorageFixture::completedParts() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

std::map<std::string, std::int64_t> StorageFixture::objects() const {
  std::lock_guard lock(mutex_);
  return objects_;
}

std::size_t StorageFixture::openUploadsWithParts() const {
  std::lock_guard lock(mutex_);
  std::size_t open = 0;
  for (const auto& [uploadId, parts] : partSizes_) {
    // A part held while its upload ended is still stored on release, so the sizes alone do not
    // show that an upload is open.
    if (!parts.empty() && !forgotten_.count(uploadId)) ++open;
  }
  return open;
}

std::size_t StorageFixture::savedMovies() const {
  std::size_t count = 0;
  std::error_code ignored;
  // With the error code, a missing folder yields no entries and a count of 0 instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(photoFolder(), ignored)) {
    if (entry.path().extension() == ".mp4") ++count;
  }
  return count;
}
