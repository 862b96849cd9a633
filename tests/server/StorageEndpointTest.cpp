/*
 * Exercises the service's object storage from both ends: through the application's
 * ObjectStorageClient and ObjectStorageFileUpload, and with hand-made HTTP or raw sockets for
 * requests that client does not send. The fixture signs in, takes a temporary credential from the
 * settings reply and builds clients from it. Tests then upload, read back, and compare bytes,
 * ETags and error codes. finish() runs the main queue until a task ends; the client's retry pauses
 * sit on that queue's clock, which tests advance by hand. After a refusal, tests also look into
 * the service's storage folder for anything left behind.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SampleServiceWorld.h"
#include "platform/base/Crypto.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Text.h"
#include "platform/net/Error.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/ObjectStorageClient.h"
#include "platform/net/ObjectStorageFileUpload.h"
#include "platform/net/ObjectStorageSigner.h"
#include "platform/net/ObjectStorageXml.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "server/StorageStore.h"
#include "service/YQCommonApi.h"
#include "service/YQContentApi.h"

namespace servertest {
namespace {

using nlohmann::json;
using platform::MainQueue;
using platform::ObjectStorageClient;
using platform::ObjectStorageConfiguration;
using platform::ObjectStorageCredentials;
using platform::ObjectStorageFileUpload;
using platform::ObjectStoragePart;
using platform::ObjectStorageSigner;
using platform::ObjectStorageTaskPtr;

// Also the size of a full part in a file upload: a file of 2 * kMiB + 1 bytes goes as two parts of
// this size and one of a single byte.
constexpr std::int64_t kMiB = 1024 * 1024;
const std::string kBucket = sywservice::StorageStore::kBucket;

// Runs the main queue while waiting, since tasks need it to go forward. A task that does not end
// in time is recorded as a failure and gives a default outcome, because calling wait() on it could
// hold the test for good. EXPECT is used because ASSERT cannot leave a function that returns a
// value.
template <class T>
platform::ObjectStorageOutcome<T> finish(const ObjectStorageTaskPtr<T>& task) {
  EXPECT_TRUE(MainQueue::shared().runUntil([&] { return task->isDone(); }, 60));
  return task->isDone() ? task->wait() : platform::ObjectStorageOutcome<T>{};
}

// Gives the code from the service's error document. It is empty when there was no error or the
// error carried no code, so comparing it with an expected code also fails when the call
// unexpectedly succeeded.
std::string codeOf(const std::optional<platform::Error>& error) {
  return error ? error->userInfo().value("Code", "") : "";
}

// A file that is missing or cannot be opened reads as empty text, the same as an empty file, so
// tests that care check the outcome or the path first.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Passes connections to the service and cuts the first one once `cutAfter` bytes of requests
// have gone through it: a connection dropped in the middle of a request body.
class CuttingProxy {
 public:
  // `cutAfter` is counted for each connection separately and only in the direction of the service.
  // The constructor returns with the port known and the acceptor running, so a client can be
  // pointed at it at once.
  CuttingProxy(int upstreamPort, std::size_t cutAfter)
      : upstreamPort_(upstreamPort), cutAfter_(cutAfter) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, which asks the system for any free one. The same structure is
    // filled again by getsockname below, and that is where the chosen port comes from.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, once the listener and the port are set, because the thread uses the listener
    // straight away.
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  // The order matters. The flag ends both kinds of loop, the acceptor is joined first because it
  // is the one that adds to `relays_`, and only then can the vector be walked without a lock. The
  // listener is closed last, when nothing polls it any more.
  ~CuttingProxy() {
    stopping_ = true;
    acceptor_.join();
    for (auto& relay : relays_) relay.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  // Lets a test check that the cut really happened, without which a successful upload would prove
  // nothing about dropped connections.
  bool cut() const { return cut_; }

 private:
  void acceptLoop() {
    while (!stopping_) {
      pollfd wait{listener_, POLLIN, 0};
      // Waits 50 ms at a time instead of blocking in accept(), so that the destructor's flag is
      // noticed soon even when no connection arrives.
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // Each accepted client gets a connection of its own to the service, so cutting one pair
      // leaves the others alone.
      const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(upstreamPort_));
      ::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address);
      // The descriptors are captured by value and belong to the relay from here on; it closes both
      // when it ends.
      relays_.emplace_back([this, client, upstream] { relay(client, upstream); });
    }
  }
  // Serves both directions on one thread. Whichever way the loop ends, by the flag, a closed side,
  // a failed or short write, or the cut, both connections are shut down and closed together.
  void relay(int client, int upstream) {
    std::size_t forwarded = 0;
    char buffer[64 * 1024];
    while (!stopping_) {
      pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
      if (::poll(fds, 2, 50) <= 0) continue;
      if (fds[0].revents) {
        const ssize_t got = ::read(client, buffer, sizeof buffer);
        // A read of zero bytes means that side has closed. A short write ends the relay too, since
        // the bytes that did not go through are not kept for another try.
        if (got <= 0 || ::write(upstream, buffer, static_cast<size_t>(got)) != got) break;
        forwarded += static_cast<std::size_t>(got);
        // exchange() gives the earlier value, so only the first connection to reach the limit sees
        // false and breaks; later ones, such as the client's second try, pass whole. The limit is
        // tested first, or the flag would be spent on the first bytes. The chunk that reaches the
        // limit has already been forwarded, so the service gets at least `cutAfter_` bytes and
        // less than 64 KiB more.
        if (forwarded >= cutAfter_ && !cut_.exchange(true)) break;
      }
      if (fds[1].revents) {
        const ssize_t got = ::read(upstream, buffer, sizeof buffer);
        if (got <= 0 || ::write(client, buffer, static_cast<size_t>(got)) != got) break;
      }
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(upstream, SHUT_RDWR);
    ::close(client);
    ::close(upstream);
  }

  int upstreamPort_;
  std::size_t cutAfter_;
  int listener_ = -1;
  int port_ = 0;
  // Written by the destructor and read by the acceptor and all relays, hence atomic.
  std::atomic<bool> stopping_{false};
  // Shared by the relays, which race for the single cut, and read by the test's thread.
  std::atomic<bool> cut_{false};
  std::thread acceptor_;
  // Filled by the acceptor's thread without a lock. Nothing else may touch it until that thread
  // has been joined.
  std::vector<std::thread> relays_;
};

class StorageEndpointTest : public SampleServiceWorld {
 protected:
  // The settings and a temporary credential, as the application asks for them.
  json storageSettings() {
    // Done on each call, so a test can ask for settings or a client without signing in before.
    signIn();
    YQCommonApi common;
    return ask1<json>([&](auto done) { common.getAliyunOSSSDKInfo(done); });
  }
  // Reads with at(), so a reply without one of the four fields throws here and does not go on as
  // an empty key that the service would refuse later. The order of the values is the order of the
  // structure's fields, which the hand-made credentials in the tests below follow too.
  static ObjectStorageCredentials credentialsOf(const json& reply) {
    const json& given = reply.at("Credentials");
    return {given.at("AccessKeyId"), given.at("AccessKeySecret"), given.at("SecurityToken"),
            given.at("Expiration")};
  }
  // Without `port` it takes the service's port at the time of the call. A test gives one to send
  // the same traffic through CuttingProxy instead.
  std::shared_ptr<ObjectStorageClient> clientFor(ObjectStorageCredentials credentials,
                                                 std::optional<int> port = std::nullopt) {
    ObjectStorageConfiguration configuration;
    // The endpoint is a bare host and port without a scheme, so the loopback host is listed as one
    // to be reached over plain HTTP, which is what the service speaks.
    configuration.plainHttpHosts = {"127.0.0.1"};
    return ObjectStorageClient::make(
        "127.0.0.1:" + std::to_string(port.value_or(service->port())),
        [credentials] { return credentials; }, configuration);
  }
  std::shared_ptr<ObjectStorageClient> client() {
    return clientFor(credentialsOf(storageSettings()));
  }

  // Writes a repeating run of 23 characters starting at `seed`. 23 does not divide a part's size:
  // 1048576 leaves 6, so with seed 'a' the second part begins with 'g', and parts joined in the
  // wrong order or a shifted range give different bytes. The same arguments write the same file
  // again with the same content.
  std::filesystem::path fileOf(std::int64_t size, char seed = 'a') {
    const auto file = home.path() / ("upload-" + std::to_string(size) + seed);
    std::ofstream out(file, std::ios::binary);
    for (std::int64_t i = 0; i < size; ++i) out.put(static_cast<char>(seed + i % 23));
    return file;
  }
  std::optional<std::string> objectBytes(const std::shared_ptr<ObjectStorageClient>& storage,
                                         const std::string& key) {
    // Each call downloads to the same file, so what it returns is a copy of the bytes and not a
    // path that the next call would overwrite.
    auto got = finish(storage->getObject({kBucket, key, home.path() / "got", std::nullopt, {}}));
    // Any failure gives nullopt, not only a missing key. The tests use it to say that no object
    // can be read at that key.
    if (!got.ok()) return std::nullopt;
    return contentOf(got.result->file);
  }
  // Counts what lies in the folder where request bodies are received. Once a request has been
  // answered, stored or refused, its body should be gone from there.
  std::size_t leftOvers() {
    std::size_t count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(home.path() / "service" / "storage" / "incoming")) {
      (void)entry;
      ++count;
    }
    return count;
  }
  // A DELETE made by hand (the client only aborts), signed with `credentials` when given.
  httplib::Result signedDelete(const std::optional<ObjectStorageCredentials>& credentials,
                               const std::string& key,
                               const std::multimap<std::string, std::string>& query) {
    // Builds "/bucket/key?uploadId=AB" from {{"uploadId", "AB"}}; a name with an empty value goes
    // without the equals sign. Names and values are not escaped, so callers pass only text that
    // can stand in an address as it is.
    std::string target = "/" + kBucket + "/" + key;
    for (const auto& [name, value] : query) {
      target += (target.find('?') == std::string::npos ? "?" : "&") + name +
                (value.empty() ? "" : "=" + value);
    }
    httplib::Headers headers;
    // Without a credential the request goes out with neither date nor token, which is the unsigned
    // case the service must refuse.
    if (credentials) {
      platform::HttpHeaders signedHeaders;
      signedHeaders.set("Date", ObjectStorageSigner::httpDate());
      signedHeaders.set("x-oss-security-token", credentials->securityToken);
      // The string to sign covers the date, the token, the key and the query, so they must be the
      // very ones sent. The headers are therefore copied from the signed set below and not written
      // a second time.
      const std::string canonical = ObjectStorageSigner::canonicalString(
          "DELETE", signedHeaders, ObjectStorageSigner::canonicalResource(kBucket, key, query));
      for (const auto& [name, value] : signedHeaders.fields()) headers.emplace(name, value);
      headers.emplace("Authorization",
                      ObjectStorageSigner::authorization(credentials->accessKeyId,
                                                         credentials->accessKeySecret, canonical));
    }
    httplib::Client http("127.0.0.1", service->port());
    return http.Delete(target, headers);
  }
  // Files and folders under the storage folder's `sub` folder.
  std::size_t storedEntries(const std::string& sub) {
    // Folders count as well as files: an upload's folder holding parts 1 and 2 adds three. An
    // upload folder left behind empty is noticed this way too.
    std::size_t count = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(home.path() / "service" / "storage" / sub)) {
      (void)entry;
      ++count;
    }
    return count;
  }
};

// Sends `request` as it is on a connection of its own and gives all that comes back.
std::string rawExchange(int port, const std::string& request) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // Stays empty when connecting or writing fails, so a caller that expects a status line fails on
  // it.
  std::string answer;
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::write(socket, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    pollfd wait{socket, POLLIN, 0};
    // Reads until the service closes the connection or sends nothing for five seconds. A
    // connection that is left open therefore costs the whole wait but still gives the answer
    // received so far.
    while (::poll(&wait, 1, 5000) > 0) {
      const ssize_t got = ::read(socket, buffer, sizeof buffer);
      if (got <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(socket);
  return answer;
}

TEST_F(StorageEndpointTest, SettingsNameTheBucketTheEndpointAndATemporaryCredential) {
  const json reply = storageSettings();
  EXPECT_EQ(reply.value("bucket", ""), kBucket);
  // The endpoint goes to the client without a scheme, while the domain below is a full address to
  // which a key is added to play the object.
  EXPECT_EQ(reply.value("endpoint", ""), "127.0.0.1:" + std::to_string(service->port()));
  EXPECT_EQ(reply.value("domain", ""), service->baseURL() + "/" + kBucket);
  for (const char* key : {"AccessKeyId", "AccessKeySecret", "SecurityToken", "Expiration"}) {
    EXPECT_FALSE(reply["Credentials"].value(key, "").empty()) << key;
  }
  // Each request gets a credential of its own.
  EXPECT_NE(storageSettings()["Credentials"]["AccessKeyId"], reply["Credentials"]["AccessKeyId"]);
}

TEST_F(StorageEndpointTest, APutObjectIsServedWholeInRangesWithProgressAndAtItsPublicAddress) {
  auto storage = client();
  const auto file = fileOf(300 * 1024);
  const std::string bytes = contentOf(file);
  // Atomic because the progress callback need not run on the test's thread. The second number it
  // gets is the running total, so the last value kept is all that was sent.
  std::atomic<std::int64_t> lastSent{0};
  auto put = finish(storage->putObject(
      {kBucket, "audio/diary/202612/1.mp3", file, "audio/mpeg",
       [&](std::int64_t, std::int64_t total, std::int64_t) { lastSent = total; }}));
  ASSERT_TRUE(put.ok()) << put.error->text();
  // The ETag of an object put in one piece is the MD5 of its bytes in upper case. The cast to
  // unsigned char is there because toupper() is undefined for negative values.
  std::string digest = platform::Crypto::md5Hex(bytes);
  for (auto& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(put.result->eTag, digest);
  EXPECT_EQ(lastSent, static_cast<std::int64_t>(bytes.size()));

  // Guards the list, which the download's callback fills while this thread runs the main queue.
  std::mutex reportsMutex;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  auto whole = finish(storage->getObject(
      {kBucket, "audio/diary/202612/1.mp3", home.path() / "whole.mp3", std::nullopt,
       [&](std::int64_t, std::int64_t total, std::int64_t expected) {
         std::lock_guard lock(reportsMutex);
         reports.emplace_back(total, expected);
       }}));
  ASSERT_TRUE(whole.ok()) << whole.error->text();
  EXPECT_EQ(whole.result->statusCode, 200);
  EXPECT_EQ(contentOf(whole.result->file), bytes);
  ASSERT_FALSE(reports.empty());
  // The last report must have the total equal to the expected length, so a progress bar fed from
  // it ends full.
  EXPECT_EQ(reports.back(), std::make_pair(static_cast<std::int64_t>(bytes.size()),
                                           static_cast<std::int64_t>(bytes.size())));

  // The pair names the first and the last byte, both included, as in HTTP: 100 to 199 is 100
  // bytes.
  auto range = finish(storage->getObject({kBucket,
                                          "audio/diary/202612/1.mp3",
                                          home.path() / "range.mp3",
                                          std::make_pair(100, 199),
                                          {}}));
  ASSERT_TRUE(range.ok()) << range.error->text();
  EXPECT_EQ(range.result->statusCode, 206);
  EXPECT_EQ(contentOf(range.result->file), bytes.substr(100, 100));

  // The address the domain and key make plays without a credential, with byte ranges.
  httplib::Client anonymous("127.0.0.1", service->port());
  auto played = anonymous.Get(("/" + kBucket + "/audio/diary/202612/1.mp3").c_str(),
                              {{"Range", "bytes=0-9"}});
  ASSERT_TRUE(played);
  EXPECT_EQ(played->status, 206);
  EXPECT_EQ(played->body, bytes.substr(0, 10));
}

TEST_F(StorageEndpointTest, MultipartUploadsOfWholePartsOneByteMoreAndAnEmptyFile) {
  struct Case {
    std::int64_t size;
    std::vector<std::int64_t> partSizes;
  };
  // One client serves the three sizes; the keys differ by size, so no case can read back an object
  // stored by another.
  auto storage = client();
  for (const Case& c :
       {Case{2 * kMiB, {kMiB, kMiB}}, Case{2 * kMiB + 1, {kMiB, kMiB, 1}}, Case{0, {}}}) {
    SCOPED_TRACE(c.size);
    const std::string key = "video/diary/202612/" + std::to_string(c.size) + ".mp4";
    const auto file = fileOf(c.size, 'k');
    std::mutex mutex;
    std::string initiatedKey;
    std::vector<ObjectStoragePart> reported;
    double lastWhole = 0;
    ObjectStorageFileUpload::Callbacks callbacks;
    // Returning true tells the upload that its id has been kept and parts may be sent. A later
    // test returns false to stop it here.
    callbacks.initiated = [&](const std::string&, const std::string& given) {
      std::lock_guard lock(mutex);
      initiatedKey = given;
      return true;
    };
    callbacks.partStored = [&](const std::vector<ObjectStoragePart>& parts) {
      std::lock_guard lock(mutex);
      // Each call brings the whole list of parts stored so far, so the latest one replaces the
      // earlier and does not add to it.
      reported = parts;
    };
    callbacks.progress = [&](double whole, double, double) {
      std::lock_guard lock(mutex);
      lastWhole = whole;
    };
    auto completed = finish(ObjectStorageFileUpload::start(storage, kBucket, key, file, callbacks));
    // The upload has ended, but what its callbacks wrote is still read under their mutex. The lock
    // may be held while the object is downloaded below, since that request has no callback that
    // takes it.
    std::lock_guard lock(mutex);
    EXPECT_EQ(initiatedKey, key);
    std::vector<std::int64_t> sizes;
    for (const auto& part : reported) sizes.push_back(part.size);
    EXPECT_EQ(sizes, c.partSizes);
    if (c.size == 0) {
      // No parts: the service refuses the completion, and no object appears.
      ASSERT_FALSE(completed.ok());
      EXPECT_EQ(codeOf(completed.error), "MalformedXML");
      EXPECT_FALSE(objectBytes(storage, key));
      continue;
    }
    ASSERT_TRUE(completed.ok()) << completed.error->text();
    EXPECT_NEAR(lastWhole, 1.0, 1e-9);
    // An object completed from parts has an ETag that ends in a dash and the number of parts, "-2"
    // or "-3" here. Looking at the last two characters is enough for counts of one digit.
    EXPECT_EQ(completed.result->eTag.substr(completed.result->eTag.size() - 2),
              "-" + std::to_string(c.partSizes.size()));
    EXPECT_EQ(objectBytes(storage, key), contentOf(file));
  }
}

TEST_F(StorageEndpointTest, EachStoredPartIsToldWithItsUploadAndTakesThePartDelay) {
  // The option is read when the service starts, so it has no effect until the restart on the next
  // line.
  storagePartDelay = 2;
  restart();
  auto storage = client();
  std::string uploadId;
  ObjectStorageFileUpload::Callbacks callbacks;
  callbacks.initiated = [&](const std::string& id, const std::string&) {
    uploadId = id;
    return true;
  };
  auto completed = finish(ObjectStorageFileUpload::start(
      storage, kBucket, "video/diary/202612/delay.mp4", fileOf(2 * kMiB + 1, 'd'), callbacks));
  ASSERT_TRUE(completed.ok()) << completed.error->text();
  std::lock_guard lock(codesMutex);
  // The parts are reported in order under the id that the client was given, so a part filed under
  // another upload would show here, as would a part sent twice.
  EXPECT_EQ(storedParts, (std::vector<std::pair<std::string, int>>{
                             {uploadId, 1}, {uploadId, 2}, {uploadId, 3}}));
  // One wait for each part, the last one of a single byte included: the delay goes by parts and
  // not by bytes.
  EXPECT_EQ(partWaits, (std::vector<double>{2, 2, 2}));
}

TEST_F(StorageEndpointTest, AnUploadWhoseIdIsNotKeptSendsNoPart) {
  auto storage = client();
  ObjectStorageFileUpload::Callbacks callbacks;
  // Stands for an application that could not write the upload's id down. Such an upload could not
  // be continued or aborted later, so it has to end before any part is sent.
  callbacks.initiated = [](const std::string&, const std::string&) { return false; };
  auto ended = finish(ObjectStorageFileUpload::start(
      storage, kBucket, "video/diary/202612/unkept.mp4", fileOf(kMiB + 1, 'u'), callbacks));
  ASSERT_FALSE(ended.ok());
  // The error comes from the client's side, as a file that could not be written, and not from an
  // answer of the service.
  EXPECT_TRUE(ended.error->isNet(platform::Error::kCannotWriteToFile)) << ended.error->text();
  std::lock_guard lock(codesMutex);
  EXPECT_TRUE(storedParts.empty());
}

// The counterpart of the delay test: the parts are still reported, two for kMiB + 1 bytes, but no
// wait is recorded for them.
TEST_F(StorageEndpointTest, WithoutAPartDelayNoPartWaits) {
  auto storage = client();
  auto completed = finish(ObjectStorageFileUpload::start(
      storage, kBucket, "video/diary/202612/quick.mp4", fileOf(kMiB + 1, 'q'), {}));
  ASSERT_TRUE(completed.ok()) << completed.error->text();
  std::lock_guard lock(codesMutex);
  EXPECT_EQ(storedParts.size(), 2u);
  EXPECT_TRUE(partWaits.empty());
}

TEST_F(StorageEndpointTest, AnUploadContinuesAfterItsStoredPartsAcrossARestartOfTheService) {
  // Kept for the whole test: the client made after the restart signs with this same credential, so
  // the service must still know it as well as the upload.
  const auto credentials = credentialsOf(storageSettings());
  const auto file = fileOf(3 * kMiB, 'r');
  const std::string bytes = contentOf(file);
  const std::string key = "video/diary/202612/resumed.mp4";
  auto before = clientFor(credentials);
  auto initiated = finish(before->initiateMultipartUpload({kBucket, key}));
  ASSERT_TRUE(initiated.ok());
  std::vector<ObjectStoragePart> parts;
  // Stores the first two of three parts by hand, as an upload that stopped midway would have left
  // them. Part 2 takes its bytes from offset 1 * kMiB.
  for (int number : {1, 2}) {
    auto part = finish(before->uploadPart({kBucket,
                                           key,
                                           initiated.result->uploadId,
                                           number,
                                           bytes.substr((number - 1) * kMiB, kMiB),
                                           {}}));
    ASSERT_TRUE(part.ok());
    parts.push_back({number, part.result->eTag, kMiB});
  }
  // An upload that was never completed is never served.
  EXPECT_FALSE(objectBytes(before, key));
  // The client is dropped before its service goes away, so nothing of it is still at work during
  // the restart.
  before.reset();

  restart();
  auto after = clientFor(credentials);
  std::atomic<int> reports{0};
  std::vector<ObjectStoragePart> reported;
  ObjectStorageFileUpload::Callbacks callbacks;
  callbacks.partStored = [&](const std::vector<ObjectStoragePart>& all) {
    ++reports;
    reported = all;
  };
  // Given the id and the stored parts, the upload starts no new one and goes on with the part that
  // is not listed.
  auto completed = finish(ObjectStorageFileUpload::start(
      after, kBucket, key, file, callbacks,
      ObjectStorageFileUpload::Resume{initiated.result->uploadId, parts}));
  ASSERT_TRUE(completed.ok()) << completed.error->text();
  EXPECT_EQ(reports, 1);  // part 3 only
  // The list told to the callback holds the two parts taken over as well as the new one, so an
  // application can save it as it is and continue again from there.
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[0], parts[0]);
  EXPECT_EQ(reported[2].partNumber, 3);
  EXPECT_EQ(objectBytes(after, key), bytes);

  // A continued upload whose parts are all stored completes at once.
  auto again = finish(after->initiateMultipartUpload({kBucket, "video/diary/202612/whole.mp4"}));
  ASSERT_TRUE(again.ok());
  auto only = finish(after->uploadPart(
      {kBucket, "video/diary/202612/whole.mp4", again.result->uploadId, 1, "tiny", {}}));
  ASSERT_TRUE(only.ok());
  // The file has the right length, 4, but other bytes than the stored part. The object comes out
  // as "tiny", which shows that it was made from the part already stored and that the file was not
  // sent again.
  auto done = finish(ObjectStorageFileUpload::start(
      after, kBucket, "video/diary/202612/whole.mp4", fileOf(4, 'z'), {},
      ObjectStorageFileUpload::Resume{again.result->uploadId, {{1, only.result->eTag, 4}}}));
  ASSERT_TRUE(done.ok());
  EXPECT_EQ(objectBytes(after, "video/diary/202612/whole.mp4"), "tiny");
}

TEST_F(StorageEndpointTest, RefusedCredentialsAndSignaturesStoreNothing) {
  const auto good = credentialsOf(storageSettings());
  // Issued straight into the service's store with a lifetime of -60, so it has run out from the
  // start and the test need not wait for one to expire.
  auto expired = sywservice::StorageStore::issueCredentials(service->store(), kUserId, -60);
  struct Case {
    std::string name;
    ObjectStorageCredentials credentials;
    int status;
    std::string code;
  };
  // Except for the expired one, each row takes the good credential and spoils a single value, so
  // the code in the answer can be traced to that value.
  const std::vector<Case> cases = {
      {"expired token",
       {expired["AccessKeyId"], expired["AccessKeySecret"], expired["SecurityToken"], ""},
       403,
       "SecurityTokenExpired"},
      {"wrong secret",
       {good.accessKeyId, "not-the-secret", good.securityToken, ""},
       403,
       "SignatureDoesNotMatch"},
      {"unknown key",
       {"STS.unknown", good.accessKeySecret, good.securityToken, ""},
       403,
       "InvalidAccessKeyId"},
      {"other token",
       {good.accessKeyId, good.accessKeySecret, "made-up", ""},
       403,
       "InvalidSecurityToken"},
      {"no token", {good.accessKeyId, good.accessKeySecret, "", ""}, 403, "InvalidSecurityToken"},
  };
  const auto file = fileOf(200 * 1024);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto storage = clientFor(c.credentials);
    auto put = finish(storage->putObject({kBucket, "audio/refused.mp3", file, "audio/mpeg", {}}));
    ASSERT_FALSE(put.ok());
    // For an answer the service gave, the error's code is the HTTP status; the storage protocol's
    // own code is text and is read by codeOf().
    EXPECT_EQ(put.error->code(), c.status);
    EXPECT_EQ(codeOf(put.error), c.code);
    // Starting an upload in parts is another way in and must refuse the same credential with the
    // same code.
    auto initiated = finish(storage->initiateMultipartUpload({kBucket, "video/refused.mp4"}));
    EXPECT_EQ(codeOf(initiated.error), c.code);
    // A refusal is final: no attempt waits for another.
    EXPECT_EQ(MainQueue::shared().pendingTimerCount(), 0u);
  }
  auto storage = clientFor(good);
  // Looked up with the good credential, so the object is missing because nothing was stored and
  // not because the reader was refused.
  EXPECT_FALSE(objectBytes(storage, "audio/refused.mp3"));
  EXPECT_EQ(leftOvers(), 0u);
}

TEST_F(StorageEndpointTest, UnknownUploadsAndPartListsThatDoNotMatchTheStoredPartsAreRefused) {
  auto storage = client();
  const std::string key = "video/diary/202612/listed.mp4";
  auto unknownPart = finish(storage->uploadPart({kBucket, key, "NOSUCHUPLOAD", 1, "bytes", {}}));
  EXPECT_EQ(unknownPart.error->code(), 404);
  EXPECT_EQ(codeOf(unknownPart.error), "NoSuchUpload");
  auto unknownCompletion =
      finish(storage->completeMultipartUpload({kBucket, key, "NOSUCHUPLOAD", {{1, "AB", 5}}}));
  EXPECT_EQ(codeOf(unknownCompletion.error), "NoSuchUpload");

  auto initiated = finish(storage->initiateMultipartUpload({kBucket, key}));
  ASSERT_TRUE(initiated.ok());
  const std::string uploadId = initiated.result->uploadId;
  std::vector<ObjectStoragePart> parts;
  // Part 1 has only 10 bytes and is still accepted. Whether a part is too small depends on its
  // place in the final list, so that is judged at completion.
  for (const auto& [number, size] : std::vector<std::pair<int, std::int64_t>>{{1, 10}, {2, kMiB}}) {
    auto part =
        finish(storage->uploadPart({kBucket, key, uploadId, number, std::string(size, 'p'), {}}));
    ASSERT_TRUE(part.ok());
    parts.push_back({number, part.result->eTag, size});
  }
  struct Case {
    std::vector<ObjectStoragePart> listed;
    std::string code;
  };
  // The rows are a wrong ETag, a part number that was not stored, a descending order, and a small
  // part that is not the last. All use the same upload, so each refusal must leave it and its
  // parts as they were for the next row.
  const std::vector<Case> cases = {
      {{{1, "0123456789ABCDEF0123456789ABCDEF", 10}, parts[1]}, "InvalidPart"},
      {{parts[0], {3, parts[1].eTag, kMiB}}, "InvalidPart"},
      {{parts[1], parts[0]}, "InvalidPartOrder"},
      {{parts[0], parts[1]}, "EntityTooSmall"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto completed = finish(storage->completeMultipartUpload({kBucket, key, uploadId, c.listed}));
    ASSERT_FALSE(completed.ok());
    EXPECT_EQ(completed.error->code(), 400);
    EXPECT_EQ(codeOf(completed.error), c.code);
  }
  EXPECT_FALSE(objectBytes(storage, key));
  // The last part may be small: a list of part 2 alone completes.
  auto completed = finish(storage->completeMultipartUpload({kBucket, key, uploadId, {parts[1]}}));
  ASSERT_TRUE(completed.ok()) << completed.error->text();
  // Only the listed part makes up the object; the 10 bytes of part 1 are left out although they
  // were stored.
  EXPECT_EQ(objectBytes(storage, key), std::string(kMiB, 'p'));
}

TEST_F(StorageEndpointTest, APartWhoseConnectionDropsIsSentAgainAndStoredOnce) {
  const auto credentials = credentialsOf(storageSettings());
  // 600 KiB is less than one part of 1 MiB, so the connection breaks in the middle of a part's
  // body and not between two. The proxy is declared before the client, so it is still there when
  // the client is destroyed.
  CuttingProxy proxy(service->port(), 600 * 1024);
  auto throughProxy = clientFor(credentials, proxy.port());
  const auto file = fileOf(2 * kMiB, 'd');
  std::atomic<int> reports{0};
  ObjectStorageFileUpload::Callbacks callbacks;
  callbacks.partStored = [&](const auto&) { ++reports; };
  const std::string key = "video/diary/202612/dropped.mp4";
  auto upload = ObjectStorageFileUpload::start(throughProxy, kBucket, key, file, callbacks);
  // The cut part waits for the client's pause (1 s) before it goes again.
  for (int turn = 0; turn < 10 && !upload->isDone(); ++turn) {
    // Stops as soon as the upload is done or a retry timer is waiting, and only then moves the
    // clock. Moving it before the timer exists would not shorten the pause.
    MainQueue::shared().runUntil(
        [&] { return upload->isDone() || MainQueue::shared().pendingTimerCount() > 0; }, 30);
    MainQueue::shared().advance(1);
  }
  EXPECT_TRUE(proxy.cut());
  auto completed = finish(upload);
  ASSERT_TRUE(completed.ok()) << completed.error->text();
  // Two parts, two reports: the part that was sent twice is told once, and the ETag below counts
  // it once too.
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(completed.result->eTag.substr(completed.result->eTag.size() - 2), "-2");
  // Read directly from the service, so the comparison does not depend on the proxy.
  EXPECT_EQ(objectBytes(clientFor(credentials), key), contentOf(file));
  // The half-received body of the cut part must have been removed as well.
  EXPECT_EQ(leftOvers(), 0u);
}

TEST_F(StorageEndpointTest, PublishedRecordsPlayTheirStoredObjectAndAnUnknownKeyIsRefused) {
  auto storage = client();
  const auto audio = fileOf(2000, 'm');
  const auto video = fileOf(3000, 'v');
  ASSERT_TRUE(finish(storage->putObject(
                         {kBucket, "audio/diary/202612/7100000.mp3", audio, "audio/mpeg", {}}))
                  .ok());
  ASSERT_TRUE(finish(storage->putObject(
                         {kBucket, "video/diary/202612/8100000.mp4", video, "video/mp4", {}}))
                  .ok());
  const std::string domain = service->baseURL() + "/" + kBucket + "/";

  YQContentApi contents;
  // Publishes a record that names its media by bare key, in the video field for type "2" and in
  // the sound field for others. The service is expected to answer with the full address, made of
  // the domain and the key.
  auto publish = [&](const std::string& type, const std::string& key) {
    auto record = std::make_shared<YQContentDetailModel>();
    record->content_type = type;
    record->is_open = "1";
    record->is_html = "0";
    record->content = "record " + key;
    record->durationFormat = "00:05";
    (type == "2" ? record->video_url : record->radio_url) = key;
    record->video_width = "360";
    record->video_height = "480";
    return ask1<std::shared_ptr<YQContentDetailModel>>(
        [&](auto done) { contents.addConent(record, std::nullopt, std::nullopt, done); });
  };
  auto sound = publish("3", "audio/diary/202612/7100000.mp3");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->radio_url, domain + "audio/diary/202612/7100000.mp3");
  auto movie = publish("2", "video/diary/202612/8100000.mp4");
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->video_play_url.value("f10", ""), domain + "video/diary/202612/8100000.mp4");

  // The feed and the diary name the same addresses, which play.
  auto [feed, next] = ask<std::vector<std::shared_ptr<YQContentModel>>, std::string>(
      [&](auto done) { contents.getReaderClubContentsWithIndex(std::nullopt, done); });
  ASSERT_GE(feed.size(), 2u);
  // The newest record comes first: the video was published after the sound, so it leads the feed.
  // The same holds for the diary's entries below.
  EXPECT_EQ(feed[0]->content_id, movie->content_id);
  EXPECT_EQ(feed[0]->video_play_url.value("f0", ""), domain + "video/diary/202612/8100000.mp4");
  EXPECT_EQ(feed[1]->radio_url, domain + "audio/diary/202612/7100000.mp3");
  httplib::Client anonymous("127.0.0.1", service->port());
  const json account = signIn();
  const httplib::Headers headers = {
      {"Authorization", "YWAPI " + platform::Crypto::base64Encode(std::string(kUserId) + ":" +
                                                                  account.value("token", ""))}};
  auto diary = anonymous.Get("/syw/v2/user/contents?offset=0", headers);
  ASSERT_TRUE(diary);
  // The diary's entries carry the fields of a time-line entry alone (a record without a cover
  // has no cover addresses): no media address.
  const json items = json::parse(diary->body).at("items");
  ASSERT_GE(items.size(), 2u);
  // The fields an entry may have, not those it must have. std::includes needs both ranges sorted,
  // which std::set provides, and is true when each field found is in this list. A media address
  // slipping into an entry would fail it.
  const std::set<std::string> entryFields = {
      "content_id",   "content_type", "title",   "summary",      "pub_time",
      "cover_middle", "cover_thumb",  "is_open", "check_status", "encode_status",
      "praise",       "click",        "month",   "day"};
  for (const auto& item : items) {
    std::set<std::string> fields;
    for (const auto& [key, value] : item.items()) fields.insert(key);
    EXPECT_TRUE(std::includes(entryFields.begin(), entryFields.end(), fields.begin(), fields.end()))
        << item.dump();
    EXPECT_TRUE(fields.count("content_id") && fields.count("content_type")) << item.dump();
  }
  EXPECT_EQ(platform::Text::describe(items[0], "content_id"), *movie->content_id);
  EXPECT_EQ(platform::Text::describe(items[1], "content_id"), *sound->content_id);
  auto played = anonymous.Get(("/" + kBucket + "/video/diary/202612/8100000.mp4").c_str(),
                              {{"Range", "bytes=0-9"}});
  ASSERT_TRUE(played);
  EXPECT_EQ(played->status, 206);
  EXPECT_EQ(played->body, contentOf(video).substr(0, 10));

  // A key the bucket does not hold (or an address from elsewhere) is refused.
  const std::vector<json> refused = {{{"content_type", "3"},
                                      {"is_open", "1"},
                                      {"radio_url", "audio/diary/202612/none.mp3"},
                                      {"audio_duration", "00:05"}},
                                     {{"content_type", "2"},
                                      {"is_open", "1"},
                                      {"video_url", "http://elsewhere.example/v.mp4"},
                                      {"video_width", "1"},
                                      {"video_height", "1"},
                                      {"video_duration", "00:01"}}};
  // The bodies also carry the duration, and for the video its size, so that the address is what
  // the refusal is about. One names a key that was not stored, the other a full address on another
  // host.
  for (const auto& body : refused) {
    auto answer = anonymous.Post("/syw/v2/contents", headers, body.dump(), "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << body.dump();
    EXPECT_EQ(json::parse(answer->body).value("code", ""), "ValidationError") << answer->body;
  }
}

// Keys and content types are kept as text: bytes that are not UTF-8 are refused with the
// protocol's error document, and nothing is kept (the service answered 500 with an empty body
// and kept the object's file, or the upload's part folder, without a record).
TEST_F(StorageEndpointTest, KeysAndContentTypesThatAreNotUTF8AreRefusedAndNothingIsKept) {
  auto storage = client();
  const auto file = fileOf(1000);
  // Taken before the refused requests and compared after them, so the test does not depend on the
  // folders being empty at the start.
  const std::size_t objects = storedEntries("objects");
  const std::size_t parts = storedEntries("parts");
  // The byte FF does not occur anywhere in UTF-8.
  auto badKey = finish(storage->putObject({kBucket, "audio/\xFF.mp3", file, "audio/mpeg", {}}));
  ASSERT_FALSE(badKey.ok());
  EXPECT_EQ(badKey.error->code(), 400);
  EXPECT_EQ(codeOf(badKey.error), "InvalidObjectName");
  auto badType = finish(storage->putObject({kBucket, "audio/typed.mp3", file, "audio/\xFF", {}}));
  ASSERT_FALSE(badType.ok());
  EXPECT_EQ(codeOf(badType.error), "InvalidArgument");
  // C0 AF is an overlong way to write a slash, which UTF-8 forbids. A lenient decoder would turn
  // it into a path separator.
  auto initiated = finish(storage->initiateMultipartUpload({kBucket, "video/\xC0\xAF.mp4"}));
  ASSERT_FALSE(initiated.ok());
  EXPECT_EQ(codeOf(initiated.error), "InvalidObjectName");
  // E4 B8 is the beginning of a three-byte character whose last byte is missing, so a check has to
  // notice text that ends too early.
  auto typedUpload =
      finish(storage->initiateMultipartUpload({kBucket, "video/typed.mp4", "video/\xE4\xB8"}));
  ASSERT_FALSE(typedUpload.ok());
  EXPECT_EQ(codeOf(typedUpload.error), "InvalidArgument");
  EXPECT_FALSE(objectBytes(storage, "audio/typed.mp3"));
  EXPECT_EQ(leftOvers(), 0u);
  EXPECT_EQ(storedEntries("objects"), objects);
  EXPECT_EQ(storedEntries("parts"), parts);
  // The service goes on, and a UTF-8 key is stored.
  auto good = finish(storage->putObject({kBucket, "audio/书芽.mp3", file, "audio/mpeg", {}}));
  ASSERT_TRUE(good.ok()) << good.error->text();
  EXPECT_EQ(objectBytes(storage, "audio/书芽.mp3"), contentOf(file));
}

// Two Content-Length headers: httplib read the request with an empty body (an empty object was
// stored); the request is refused and the connection closed.
TEST_F(StorageEndpointTest, ARequestWithTwoContentLengthsIsRefused) {
  // One target is a storage object and the other an application route, so the refusal must not
  // depend on which part of the service would have handled the request.
  for (const std::string& target :
       {"/" + kBucket + "/audio/twice.mp3", std::string("/syw/v2/app/versions")}) {
    SCOPED_TRACE(target);
    // Written by hand so that both headers go out exactly like this. The lengths 0 and 5 disagree:
    // read as 0, the five bytes of "hello" would be taken for the start of another request.
    const std::string answer =
        rawExchange(service->port(), "PUT " + target +
                                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                                         "Content-Length: 5\r\n\r\nhello");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400 ")) << answer;
  }
  EXPECT_EQ(leftOvers(), 0u);
  auto storage = client();
  EXPECT_FALSE(objectBytes(storage, "audio/twice.mp3"));
}

// A range that starts at or past the end, or an empty suffix, is not satisfiable: 416 with the
// object's length in one Content-Range and no body, so that a player asking past the end is told
// so (it was 206 with no bytes, and the 416 carried a second Content-Range cut from an error
// document).
TEST_F(StorageEndpointTest, ARangePastTheEndIsAnswered416) {
  auto storage = client();
  const auto file = fileOf(1000);
  ASSERT_TRUE(
      finish(storage->putObject({kBucket, "audio/ranged.mp3", file, "audio/mpeg", {}})).ok());
  const std::string bytes = contentOf(file);
  httplib::Client anonymous("127.0.0.1", service->port());
  const std::string path = "/" + kBucket + "/audio/ranged.mp3";
  // The object's last byte is 999, so 1000 is the first position past it. In the lists each member
  // selects nothing; one that did would make the answer a 206.
  for (const char* range : {"bytes=1000-", "bytes=1000-1999", "bytes=5000-6000",
                            "bytes=1000-,2000-", "bytes=-0", "bytes=-0,1000-"}) {
    SCOPED_TRACE(range);
    auto answer = anonymous.Get(path.c_str(), {{"Range", range}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 416);
    // Counted apart from the value, because get_header_value() gives one header and would not show
    // a second.
    EXPECT_EQ(answer->get_header_value_count("Content-Range"), 1u);
    EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes */1000");
    EXPECT_TRUE(answer->body.empty());
  }
  // The nearest range that can still be met: one byte, the last. Together with "bytes=1000-" it
  // pins the limit from both sides.
  auto last = anonymous.Get(path.c_str(), {{"Range", "bytes=999-"}});
  ASSERT_TRUE(last);
  EXPECT_EQ(last->status, 206);
  EXPECT_EQ(last->body, bytes.substr(999));
  // A suffix counts from the end: the last 10 of 1000 bytes start at 990.
  auto tail = anonymous.Get(path.c_str(), {{"Range", "bytes=-10"}});
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->status, 206);
  EXPECT_EQ(tail->body, bytes.substr(990));

  // The media files too.
  auto whole = anonymous.Get("/media/tone-a.mp3");
  ASSERT_TRUE(whole);
  const std::string size = std::to_string(whole->body.size());
  // The length of the sample file is not fixed in the test, so the first position past its end is
  // worked out from the whole answer.
  for (const std::string& range : {"bytes=" + size + "-", std::string("bytes=-0")}) {
    SCOPED_TRACE(range);
    auto past = anonymous.Get("/media/tone-a.mp3", {{"Range", range}});
    ASSERT_TRUE(past);
    EXPECT_EQ(past->status, 416);
    EXPECT_EQ(past->get_header_value_count("Content-Range"), 1u);
    EXPECT_EQ(past->get_header_value("Content-Range"), "bytes */" + size);
    EXPECT_TRUE(past->body.empty());
  }
  auto inside = anonymous.Get("/media/tone-a.mp3", {{"Range", "bytes=0-1"}});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->status, 206);
}

// Ranges as HTTP reads them, for storage objects and media files, GET and HEAD alike: a last
// byte past the end is the last byte, a range that selects no byte is dropped from a
// multi-range, and only when none is left is the answer 416, with one Content-Range. Every
// answer's Content-Length is the length of the body sent.
TEST_F(StorageEndpointTest, RangesPastTheEndAreClampedAndEmptyOnesDropped) {
  auto storage = client();
  const auto file = fileOf(1000);
  ASSERT_TRUE(
      finish(storage->putObject({kBucket, "audio/clamped.mp3", file, "audio/mpeg", {}})).ok());
  httplib::Client anonymous("127.0.0.1", service->port());
  auto whole = anonymous.Get("/media/tone-a.mp3");
  ASSERT_TRUE(whole);
  const std::size_t mediaSize = whole->body.size();
  ASSERT_GT(mediaSize, 100u);

  struct Case {
    std::string range;
    int status;
    // The one Content-Range of the answer ("" when it has none, as a multipart answer).
    std::string contentRange;
    // The expected number of body bytes. It is 0 both for a 416 and for a multipart answer; the
    // length of the latter includes its boundaries and headers and is compared with the body
    // received instead.
    std::size_t length;
  };
  // A storage object is streamed: a multi-range request gets it whole, which HTTP allows.
  auto cases = [](std::size_t size, bool streamed) {
    const std::string n = std::to_string(size);
    const std::string last = std::to_string(size - 1);
    // With size 1000: 990-1006 becomes 990-999, 10 bytes; the suffix -5000 becomes the whole,
    // still as a 206; 0-1,5000-6000 keeps only 0-1 and is then a plain single range; 1000-,-0,2-3
    // keeps only 2-3; 0-1,998-1100 leaves two ranges; and 1000-1008,2000- leaves none, hence 416.
    return std::vector<Case>{
        {"bytes=" + std::to_string(size - 10) + "-" + std::to_string(size + 6), 206,
         "bytes " + std::to_string(size - 10) + "-" + last + "/" + n, 10},
        {"bytes=-" + std::to_string(size * 5), 206, "bytes 0-" + last + "/" + n, size},
        {"bytes=0-1," + std::to_string(size * 5) + "-" + std::to_string(size * 6), 206,
         "bytes 0-1/" + n, 2},
        {"bytes=" + n + "-,-0,2-3", 206, "bytes 2-3/" + n, 2},
        {"bytes=0-1," + std::to_string(size - 2) + "-" + std::to_string(size + 100),
         streamed ? 200 : 206, "", streamed ? size : 0},
        {"bytes=" + n + "-" + std::to_string(size + 8) + "," + std::to_string(size * 2) + "-", 416,
         "bytes */" + n, 0},
    };
  };
  // The same table runs over a stored object and a media file, because the two are sent in
  // different ways but must read ranges alike. Only the row with two remaining ranges differs
  // between them.
  for (const auto& [path, size] :
       {std::pair<std::string, std::size_t>{"/" + kBucket + "/audio/clamped.mp3", 1000},
        std::pair<std::string, std::size_t>{"/media/tone-a.mp3", mediaSize}}) {
    for (const auto& c : cases(size, path.starts_with("/" + kBucket))) {
      for (const bool head : {false, true}) {
        SCOPED_TRACE(path + " " + c.range + (head ? " HEAD" : " GET"));
        const httplib::Headers headers{{"Range", c.range}};
        auto answer =
            head ? anonymous.Head(path.c_str(), headers) : anonymous.Get(path.c_str(), headers);
        ASSERT_TRUE(answer) << "the connection was cut";
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->get_header_value_count("Content-Range"),
                  c.contentRange.empty() ? 0u : 1u);
        EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange);
        const std::string length = answer->get_header_value("Content-Length");
        // A HEAD answer has the same status and headers as the GET but no body, so its length can
        // only be checked against the table, and only where the table gives one.
        if (head) {
          EXPECT_TRUE(answer->body.empty());
          if (c.length > 0) {
            EXPECT_EQ(length, std::to_string(c.length));
          }
          continue;
        }
        // A length larger than the body would leave a client waiting, and a smaller one would cut
        // the body short, so the two are compared for every GET.
        EXPECT_EQ(length, std::to_string(answer->body.size()));
        // A 206 without a Content-Range of its own is a multipart answer: each part carries its
        // range inside the body. For 1000 bytes these are 0-1 and 998-999.
        if (c.contentRange.empty() && c.status == 206) {
          // Both parts, the second cut at the end.
          EXPECT_NE(answer->body.find("Content-Range: bytes 0-1/" + std::to_string(size)),
                    std::string::npos);
          EXPECT_NE(answer->body.find("Content-Range: bytes " + std::to_string(size - 2) + "-" +
                                      std::to_string(size - 1) + "/" + std::to_string(size)),
                    std::string::npos);
        } else {
          EXPECT_EQ(answer->body.size(), c.length);
        }
      }
    }
  }
}

TEST_F(StorageEndpointTest, AnAbortedUploadDropsItsPartsAndRefusesMorePartsAndItsCompletion) {
  auto storage = client();
  const std::string key = "video/diary/202612/aborted.mp4";
  // Another upload of the same key keeps its parts.
  auto kept = finish(storage->initiateMultipartUpload({kBucket, key}));
  // Both uploads have the same key and differ only in their id, so an abort that went by key would
  // take the parts of the other one with it.
  auto dropped = finish(storage->initiateMultipartUpload({kBucket, key}));
  ASSERT_TRUE(kept.ok() && dropped.ok());
  const std::string uploadId = dropped.result->uploadId;
  auto keptPart = finish(storage->uploadPart({kBucket, key, kept.result->uploadId, 1, "kept", {}}));
  ASSERT_TRUE(keptPart.ok());
  std::vector<ObjectStoragePart> parts;
  for (int number : {1, 2}) {
    auto part =
        finish(storage->uploadPart({kBucket, key, uploadId, number, std::string(kMiB, 'x'), {}}));
    ASSERT_TRUE(part.ok());
    parts.push_back({number, part.result->eTag, kMiB});
  }
  const auto partsFolder = home.path() / "service" / "storage" / "parts";
  // Asserted before the abort, so that the folder's absence afterwards is due to the abort and not
  // to a wrong path. Parts lie under the upload's id, each in a file named by its number.
  ASSERT_TRUE(std::filesystem::exists(partsFolder / uploadId / "2"));

  auto aborted = finish(storage->abortMultipartUpload({kBucket, key, uploadId}));
  ASSERT_TRUE(aborted.ok()) << aborted.error->text();
  EXPECT_FALSE(std::filesystem::exists(partsFolder / uploadId));
  EXPECT_TRUE(std::filesystem::exists(partsFolder / kept.result->uploadId / "1"));

  // After the abort the id is as good as unknown. A late part must not bring its folder back, and
  // a completion must not succeed even with a list that was right before.
  auto part = finish(storage->uploadPart({kBucket, key, uploadId, 3, "late", {}}));
  EXPECT_EQ(codeOf(part.error), "NoSuchUpload");
  auto completed = finish(storage->completeMultipartUpload({kBucket, key, uploadId, parts}));
  EXPECT_EQ(codeOf(completed.error), "NoSuchUpload");
  // Aborting twice is answered with 404 and not with a second success, so a client has to read
  // NoSuchUpload as already gone.
  auto again = finish(storage->abortMultipartUpload({kBucket, key, uploadId}));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error->code(), 404);
  EXPECT_EQ(codeOf(again.error), "NoSuchUpload");
  EXPECT_FALSE(std::filesystem::exists(partsFolder / uploadId));
  EXPECT_EQ(leftOvers(), 0u);
  EXPECT_FALSE(objectBytes(storage, key));

  // The upload it did not name completes.
  auto other = finish(storage->completeMultipartUpload(
      {kBucket, key, kept.result->uploadId, {{1, keptPart.result->eTag, 4}}}));
  ASSERT_TRUE(other.ok()) << other.error->text();
  EXPECT_EQ(objectBytes(storage, key), "kept");
  // Every record and file of the bucket's uploads is gone once both have ended.
  EXPECT_EQ(storedEntries("parts"), 0u);
  // A second view of the bucket (its start clears only the empty folder of incoming bodies).
  sywservice::StorageStore store(service->store(), home.path() / "service" / "storage");
  // The files were counted above; this looks at the records, which could outlive them.
  EXPECT_TRUE(store.parts(uploadId).empty());
}

// With the completion's answer cut once, the first completion completes its object and its
// answer is lost on the way: the object is whole at its key all the same. The next completion
// is answered whole.
TEST_F(StorageEndpointTest, TheFirstCompletionActsAndLosesItsAnswerWhenToldTo) {
  stop();
  // Set while the service is stopped, since options are taken at the start. It acts once, which is
  // why the second upload below goes through.
  faults = [](sywservice::ServiceOptions& options) { options.completionAnswerCutOnce = true; };
  start();
  auto storage = client();
  // Stores `bytes` as a single part and tells whether the completion was answered with success.
  // Earlier steps that fail are recorded with EXPECT and give false, since ASSERT cannot be used
  // where a value is returned.
  auto upload = [&](const std::string& key, const std::string& bytes) {
    auto initiated = finish(storage->initiateMultipartUpload({kBucket, key}));
    EXPECT_TRUE(initiated.ok());
    if (!initiated.ok()) return false;
    const std::string uploadId = initiated.result->uploadId;
    auto part = finish(storage->uploadPart({kBucket, key, uploadId, 1, bytes, {}}));
    EXPECT_TRUE(part.ok());
    if (!part.ok()) return false;
    auto task = storage->completeMultipartUpload(
        {kBucket,
         key,
         uploadId,
         {{1, part.result->eTag, static_cast<std::int64_t>(bytes.size())}}});
    // The client tries a lost answer again after pauses on the main queue's clock.
    for (int turn = 0; turn < 60 && !task->isDone(); ++turn) {
      // Short runs take turns with jumps of the clock: the run lets a request come to its end, and
      // the jump lets the pause after it elapse. The number of turns is limited, so a task that
      // hangs is left to finish() to report.
      MainQueue::shared().runUntil([&] { return task->isDone(); }, 0.5);
      MainQueue::shared().advance(10);
    }
    return finish(task).ok();
  };
  // The task fails although its object is there, so a failed completion must not be read as proof
  // that nothing was stored.
  EXPECT_FALSE(upload("video/diary/202612/cut.mp4", "whole")) << "its answer was lost";
  EXPECT_EQ(objectBytes(storage, "video/diary/202612/cut.mp4"), "whole");
  EXPECT_TRUE(upload("video/diary/202612/next.mp4", "next"));
  EXPECT_EQ(objectBytes(storage, "video/diary/202612/next.mp4"), "next");
}

// A part that arrives while its upload is being aborted is not kept.
TEST_F(StorageEndpointTest, APartStoredWhileItsUploadIsAbortedLeavesNothingBehind) {
  // The delay opens a gap between receiving a part's body and storing it, in which the abort below
  // can be placed without relying on timing.
  storagePartDelay = 1;
  restart();
  const auto credentials = credentialsOf(storageSettings());
  auto storage = clientFor(credentials);
  const std::string key = "video/diary/202612/racing.mp4";
  auto initiated = finish(storage->initiateMultipartUpload({kBucket, key}));
  ASSERT_TRUE(initiated.ok());
  const std::string uploadId = initiated.result->uploadId;
  // The part waits, with its body received, while the abort goes through.
  std::atomic<int> abortStatus{0};
  {
    std::lock_guard lock(codesMutex);
    // Called while the part waits. signedDelete() makes a blocking connection of its own and needs
    // no main queue, which finish() is running for the part at that moment.
    whilePartWaits = [&] {
      auto answer = signedDelete(credentials, key, {{"uploadId", uploadId}});
      // -1 tells an abort that got no answer apart from one that was not sent, which leaves 0.
      abortStatus = answer ? answer->status : -1;
    };
  }
  auto part = finish(storage->uploadPart({kBucket, key, uploadId, 1, std::string(kMiB, 'r'), {}}));
  {
    std::lock_guard lock(codesMutex);
    // Cleared under the same mutex before the test ends, because the function refers to local
    // variables here that would be gone when a later part waits.
    whilePartWaits = nullptr;
  }
  EXPECT_EQ(abortStatus.load(), 204);
  ASSERT_FALSE(part.ok());
  // The part was received in full while the upload still existed, yet it is refused: whether the
  // upload is there has to be looked at again after the wait, when the part is stored.
  EXPECT_EQ(codeOf(part.error), "NoSuchUpload");
  EXPECT_EQ(storedEntries("parts"), 0u);
  EXPECT_EQ(leftOvers(), 0u);
  // A second view of the bucket (its start clears only the empty folder of incoming bodies).
  sywservice::StorageStore store(service->store(), home.path() / "service" / "storage");
  EXPECT_TRUE(store.parts(uploadId).empty());
}

TEST_F(StorageEndpointTest, RefusedAbortsAndDeletesOfObjectsChangeNothing) {
  const auto good = credentialsOf(storageSettings());
  auto storage = clientFor(good);
  const std::string key = "video/diary/202612/refused-abort.mp4";
  auto initiated = finish(storage->initiateMultipartUpload({kBucket, key}));
  ASSERT_TRUE(initiated.ok());
  const std::string uploadId = initiated.result->uploadId;
  auto stored = finish(storage->uploadPart({kBucket, key, uploadId, 1, "part", {}}));
  ASSERT_TRUE(stored.ok());
  ASSERT_TRUE(
      finish(storage->putObject({kBucket, "audio/kept.mp3", fileOf(10), "audio/mpeg", {}})).ok());
  // Counted with one part stored, so a refused abort that removed even that part would change the
  // number.
  const std::size_t entries = storedEntries("parts");

  struct Case {
    std::string name;
    std::optional<ObjectStorageCredentials> credentials;
    std::string key;
    std::multimap<std::string, std::string> query;
    int status;
    std::string code;
  };
  // The first three rows try a real upload without a valid signature or token. The next two are
  // signed well but name an id that does not exist, or a real id under another key, so both must
  // match. The last two carry no uploadId, which asks to delete the object itself; that is not
  // allowed even with a good credential.
  const std::vector<Case> cases = {
      {"unsigned", std::nullopt, key, {{"uploadId", uploadId}}, 403, "AccessDenied"},
      {"wrong secret",
       ObjectStorageCredentials{good.accessKeyId, "not-the-secret", good.securityToken, ""},
       key,
       {{"uploadId", uploadId}},
       403,
       "SignatureDoesNotMatch"},
      {"no token",
       ObjectStorageCredentials{good.accessKeyId, good.accessKeySecret, "", ""},
       key,
       {{"uploadId", uploadId}},
       403,
       "InvalidSecurityToken"},
      {"unknown upload", good, key, {{"uploadId", "0123456789ABCDEF"}}, 404, "NoSuchUpload"},
      {"upload of another key",
       good,
       "video/diary/202612/other.mp4",
       {{"uploadId", uploadId}},
       404,
       "NoSuchUpload"},
      {"an object", good, "audio/kept.mp3", {}, 405, "MethodNotAllowed"},
      {"an upload's key", good, key, {}, 405, "MethodNotAllowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = signedDelete(c.credentials, c.key, c.query);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    // Refusals come as the storage protocol's XML document, also for a method that is not allowed,
    // so a client can read the code in the same way each time.
    auto document = platform::ObjectStorageXml::parse(answer->body);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->field("Code"), c.code);
  }
  EXPECT_EQ(storedEntries("parts"), entries);
  // fileOf(10) writes the same bytes as before the refusals, so it can serve as the expected
  // content.
  EXPECT_EQ(objectBytes(storage, "audio/kept.mp3"), contentOf(fileOf(10)));
  // The upload goes on.
  auto completed = finish(
      storage->completeMultipartUpload({kBucket, key, uploadId, {{1, stored.result->eTag, 4}}}));
  ASSERT_TRUE(completed.ok()) << completed.error->text();
  // Completing with the part stored at the start shows that none of the refused requests touched
  // the upload.
  EXPECT_EQ(objectBytes(storage, key), "part");
}

}  // namespace
}  // namespace servertest
