/*
 * Checks the object storage client, its signer, its XML helper and its file upload, mostly against
 * a FakeService on the loopback address. A test sets the answers with service.on(), starts an
 * operation, runs the main queue until the task ends, then compares both the outcome and the
 * requests the service recorded. Pauses between tries are timers on the main queue, whose clock
 * the tests move with advance(). A test therefore waits until a timer is pending before it moves
 * the clock, or there would be nothing to fire. The main queue, log and configuration are shared
 * by the whole process, unlike the fixture's service.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <mutex>

#include "platform/base/Config.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/net/ObjectStorageClient.h"
#include "platform/net/ObjectStorageFileUpload.h"
#include "platform/net/ObjectStorageSigner.h"
#include "platform/net/ObjectStorageXml.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"

using platform::Error;
using platform::HttpHeaders;
using platform::MainQueue;
using platform::ObjectStorageClient;
using platform::ObjectStorageConfiguration;
using platform::ObjectStorageCredentials;
using platform::ObjectStorageFileUpload;
using platform::ObjectStorageSigner;
using platform::ObjectStorageTaskPtr;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::RecordedRequest;

namespace {
// The client signs with this set and the tests recompute the expected signatures from it, so both
// sides have to use the one constant.
const ObjectStorageCredentials kCredentials{"STS.test-key", "test-secret-value",
                                            "test-security-token", "2030-01-01T00:00:00Z"};

// The id goes in unescaped, so it must hold no markup; the same is true of the arguments of
// errorXml().
std::string initiatedXml(const std::string& uploadId) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InitiateMultipartUploadResult><Bucket>b"
         "</Bucket><Key>k</Key><UploadId>" +
         uploadId + "</UploadId></InitiateMultipartUploadResult>";
}

std::string errorXml(const std::string& code, const std::string& message) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + code + "</Code><Message>" +
         message + "</Message><RequestId>5C3D</RequestId></Error>";
}

// The status is separate from the body, so an error document can also be sent with a 200.
FakeAnswer xml(const std::string& body, int status = 200) {
  return FakeAnswer::text(body, status, "application/xml");
}

// The end of an operation, waited for on the main queue (which runs the pauses).
template <class T>
platform::ObjectStorageOutcome<T> finish(const ObjectStorageTaskPtr<T>& task) {
  EXPECT_TRUE(MainQueue::shared().runUntil([&] { return task->isDone(); }, 20));
  // wait() is called only on a finished task, since blocking here would stop the main queue that
  // the task's pauses need. After 20 seconds the check above fails and an empty outcome is
  // returned, so the test does not hang.
  return task->isDone() ? task->wait() : platform::ObjectStorageOutcome<T>{};
}

bool waitFor(const std::function<bool()>& condition) {
  return MainQueue::shared().runUntil(condition, 20);
}

// No timer fires when the clock stops just short of it, so nothing more is asked.
bool staysQuiet(const std::function<bool()>& changed) {
  // Gives an unwanted request 0.3 seconds to show up. It returns false as soon as changed() holds,
  // so only the quiet case costs the full time.
  return !MainQueue::shared().runUntil(changed, 0.3);
}
}  // namespace

// GoogleTest builds a new fixture for each test, so recorded requests start from none and files of
// one test do not reach the next.
class ObjectStorageTest : public ::testing::Test {
 protected:
  std::shared_ptr<ObjectStorageClient> client(ObjectStorageConfiguration configuration = {}) {
    // Without this entry the client would address the service by https, as the address test below
    // shows. The configuration is taken by value, so the caller's own copy stays as it was.
    configuration.plainHttpHosts.insert("127.0.0.1");
    return ObjectStorageClient::make(
        "127.0.0.1:" + std::to_string(service.port()), [] { return kCredentials; }, configuration);
  }
  // Writes the letters a to z over and over. The name comes from the size alone, so asking twice
  // for one size writes the same file again. The stream closes on return, so the caller finds the
  // file complete.
  std::filesystem::path fileOf(std::size_t size) {
    const auto file = home.path() / ("file-" + std::to_string(size));
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>('a' + i % 26));
    return file;
  }
  // Counts from the start of the service, not from the last on(), so tests that reuse a path in a
  // loop take the count before each round and compare the difference.
  std::size_t count(const std::string& method, const std::string& pattern) {
    return service.requests(method, pattern).size();
  }

  // Declared before the service, so it is built first and destroyed last.
  platform::testing::TestHome home;
  FakeService service;
};

TEST_F(ObjectStorageTest, SignatureMatchesTheProtocolsDocumentedExample) {
  HttpHeaders headers{{"Content-MD5", "ODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM="},
                      {"Content-Type", "text/html"},
                      {"Date", "Thu, 17 Nov 2005 18:49:58 GMT"},
                      {"X-OSS-Meta-Author", "foo@bar.com"},
                      {"X-OSS-Magic", "abracadabra"},
                      {"Host", "oss-example.oss-cn-hangzhou.aliyuncs.com"}};
  // The x-oss headers come out in lower case and sorted, so magic stands before meta-author
  // although it was given after it. Host is left out of the signed text.
  const std::string canonical = ObjectStorageSigner::canonicalString(
      "PUT", headers, ObjectStorageSigner::canonicalResource("oss-example", "nelson", {}));
  EXPECT_EQ(canonical,
            "PUT\nODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM=\ntext/html\nThu, 17 Nov 2005 "
            "18:49:58 GMT\nx-oss-magic:abracadabra\nx-oss-meta-author:foo@bar.com\n/oss-example/"
            "nelson");
  // The form is the key id, a colon and the signature; a later test cuts the signature out at that
  // colon.
  EXPECT_EQ(ObjectStorageSigner::authorization(
                "44CF9590006BF252F707", "OtxrzxIsfpFjA7SwPzILwy8Bw21TLhquhboDYROV", canonical),
            "OSS 44CF9590006BF252F707:26NBxoKdsyly4EDv6inkoDft/yA=");
  EXPECT_EQ(ObjectStorageSigner::httpDate(1132253398), "Thu, 17 Nov 2005 18:49:58 GMT");
}

// The Date header has a four-digit year: a time beyond it (years past 2^31 overflowed the
// year's int) is refused.
TEST_F(ObjectStorageTest, AnHttpDateIsRefusedForYearsWithoutFourDigits) {
  // After the epoch come the two ends of the accepted range, the last second of year 9999 and the
  // first of year 1. Both ends are still accepted.
  EXPECT_EQ(ObjectStorageSigner::httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(ObjectStorageSigner::httpDate(253402300799), "Fri, 31 Dec 9999 23:59:59 GMT");
  EXPECT_EQ(ObjectStorageSigner::httpDate(-62135596800), "Mon, 01 Jan 0001 00:00:00 GMT");
  // The first two values lie one second outside those ends. The last two are the limits of the
  // type itself, so the range check has to hold there without overflowing.
  for (long long seconds :
       {253402300800LL, -62135596801LL, 67767976233532799LL, 67768036191676800LL,
        std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()}) {
    EXPECT_FALSE(ObjectStorageSigner::httpDate(seconds)) << seconds;
  }
  EXPECT_FALSE(ObjectStorageSigner::httpDate().empty());
}

// What the client writes (part lists) and the sample service answers (error documents echoing
// a key) must parse again: control characters and bytes that are not UTF-8 made expat refuse
// the document.
TEST_F(ObjectStorageTest, EscapedTextAlwaysMakesAWellFormedDocument) {
  struct Case {
    std::string text;
    std::string readBack;
  };
  // U+FFFD in UTF-8. One stands for each error, not for each byte: E4 B8 begins a valid character
  // and counts once, while C0 AF gives two and ED A0 80 three because no valid sequence starts
  // that way. EF BF BE is sound UTF-8, but XML does not allow that character, so it gives one.
  const std::string kReplacement = "\xEF\xBF\xBD";
  // Markup and white space must come back unchanged. A parser turns a raw carriage return into a
  // line feed, so the \r survives only if it is written as a character reference. The NUL case
  // passes its length because the literal would otherwise end at the NUL, and some literals are
  // split so that the letters after a hex escape are not read as part of it.
  const std::vector<Case> cases = {
      {"a<b>&\"c\"", "a<b>&\"c\""},
      {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
      {"书芽屋 🙂", "书芽屋 🙂"},
      {std::string("nul\0end", 7), "nul" + kReplacement + "end"},
      {"bell\x07"
       "esc\x1b",
       "bell" + kReplacement + "esc" + kReplacement},
      {"bad\xFF"
       "byte",
       "bad" + kReplacement + "byte"},
      // A cut sequence is one error, as Unicode's maximal-subpart rule counts it.
      {"cut\xE4\xB8", "cut" + kReplacement},
      {"overlong\xC0\xAF", "overlong" + kReplacement + kReplacement},
      {"surrogate\xED\xA0\x80", "surrogate" + kReplacement + kReplacement + kReplacement},
      {"nonchar\xEF\xBF\xBE", "nonchar" + kReplacement},
  };
  for (const auto& c : cases) {
    const auto parsed = platform::ObjectStorageXml::parse(
        "<Error><Key>" + platform::ObjectStorageXml::escape(c.text) + "</Key></Error>");
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->field("Key"), c.readBack) << c.text;
  }
}

TEST_F(ObjectStorageTest, CanonicalResourceSignsOnlySubresourcesInOrder) {
  struct Case {
    std::multimap<std::string, std::string> query;
    std::string resource;
  };
  // A name with an empty value is written without an equals sign, as in ?uploads. partNumber comes
  // before uploadId whatever order they were given in, and max-keys is dropped because it is not a
  // signed subresource.
  const std::vector<Case> cases = {
      {{}, "/b/audio/diary/1.mp3"},
      {{{"uploads", ""}}, "/b/audio/diary/1.mp3?uploads"},
      {{{"uploadId", "U1"}, {"partNumber", "3"}}, "/b/audio/diary/1.mp3?partNumber=3&uploadId=U1"},
      {{{"max-keys", "5"}, {"uploadId", "U1"}}, "/b/audio/diary/1.mp3?uploadId=U1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectStorageSigner::canonicalResource("b", "audio/diary/1.mp3", c.query),
              c.resource);
  }
  // "x-oss-date" stands for the date when both are sent; header values are trimmed.
  HttpHeaders headers{{"Date", "Thu, 17 Nov 2005 18:49:58 GMT"},
                      {"x-oss-date", "Fri, 18 Nov 2005 10:00:00 GMT"},
                      {"X-OSS-Security-Token", "  tok "}};
  // The missing MD5 and type keep their empty lines, so the later fields stay in place. The
  // x-oss-date value appears twice, in the date line and among the x-oss headers.
  EXPECT_EQ(ObjectStorageSigner::canonicalString("GET", headers, "/b/k"),
            "GET\n\n\nFri, 18 Nov 2005 10:00:00 GMT\nx-oss-date:Fri, 18 Nov 2005 10:00:00 "
            "GMT\nx-oss-security-token:tok\n/b/k");
}

TEST_F(ObjectStorageTest, AddressesAreHttpsUnlessConfiguredAndCarryTheBucketAsHostOrPath) {
  struct Case {
    std::string endpoint;
    std::set<std::string> plain;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"http://oss-cn-hangzhou.aliyuncs.com",
       {},
       "https://b.oss-cn-hangzhou.aliyuncs.com/a%20b/c.mp3"},
      {"oss.example.com", {"oss.example.com"}, "http://b.oss.example.com/a%20b/c.mp3"},
      {"http://127.0.0.1:8080", {"127.0.0.1"}, "http://127.0.0.1:8080/b/a%20b/c.mp3"},
      {"127.0.0.1:8080", {}, "https://127.0.0.1:8080/b/a%20b/c.mp3"},
  };
  for (const auto& c : cases) {
    ObjectStorageConfiguration configuration;
    configuration.plainHttpHosts = c.plain;
    // No source of credentials is given, because building an address signs nothing.
    auto storage = ObjectStorageClient::make(c.endpoint, {}, configuration);
    EXPECT_EQ(storage->objectURL("b", "a b/c.mp3"), c.url);
  }
  // The configuration names the plain hosts; the client's limits are the protocol client's.
  EXPECT_TRUE(ObjectStorageConfiguration::fromConfig().plainHttpHosts.empty());
  // Set after the check for an empty default, since the shared configuration keeps the value from
  // here on.
  platform::Config::shared().set("objectStorage.plainHttpHosts",
                                 nlohmann::json::array({"127.0.0.1"}));
  const auto configured = ObjectStorageConfiguration::fromConfig();
  EXPECT_EQ(configured.plainHttpHosts, std::set<std::string>{"127.0.0.1"});
  // The retry test further down counts on this default: one send and three more make four.
  EXPECT_EQ(configured.maxRetryCount, 3);
  EXPECT_EQ(configured.timeoutInterval, 30);
}

TEST_F(ObjectStorageTest, RequestsAreSignedWithTheTokenAndTheLogKeepsSecretsOut) {
  // The sink may be called from threads other than the test's, so the lines are guarded.
  std::mutex linesMutex;
  std::vector<std::string> lines;
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard lock(linesMutex);
    lines.push_back(line);
  });
  service.on("PUT", "/b/video/1.mp4",
             FakeAnswer::empty(200).withHeader("ETag", "\"0CC175B9C0F1B6A831C399E269772661\""));
  auto put = finish(client()->putObject({"b", "video/1.mp4", fileOf(3000), "video/mp4", {}}));
  // The sink refers to local variables, so it is taken off before the first ASSERT that could
  // leave the test. The lines are then read below without the lock.
  platform::Log::setSink({});
  // GoogleTest evaluates the text after << only when the check fails, so the error is not touched
  // when there is none.
  ASSERT_TRUE(put.ok()) << put.error->text();
  // The service sent the ETag in quotes; the result carries it without them.
  EXPECT_EQ(put.result->eTag, "0CC175B9C0F1B6A831C399E269772661");

  const RecordedRequest sent = *service.lastRequest();
  EXPECT_EQ(sent.body.size(), 3000u);
  EXPECT_EQ(sent.header("x-oss-security-token"), kCredentials.securityToken);
  // Built from the headers as the service received them, so the signature is checked against the
  // date and token that were really sent.
  const std::string canonical = ObjectStorageSigner::canonicalString(
      "PUT", sent.headers, ObjectStorageSigner::canonicalResource("b", "video/1.mp4", {}));
  const std::string authorization = *sent.header("Authorization");
  EXPECT_EQ(authorization, ObjectStorageSigner::authorization(
                               kCredentials.accessKeyId, kCredentials.accessKeySecret, canonical));
  // Only the part after the colon is looked for in the log; the key id before it is not among the
  // things checked.
  const std::string signature = authorization.substr(authorization.find(':') + 1);
  // With no lines at all the loop below would pass without checking anything.
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(kCredentials.accessKeySecret), std::string::npos) << line;
    EXPECT_EQ(line.find(kCredentials.securityToken), std::string::npos) << line;
    EXPECT_EQ(line.find(signature), std::string::npos) << line;
  }
}

TEST_F(ObjectStorageTest, RefusalsCarryTheProtocolsCodeAndMessageEvenWithStatus200) {
  struct Case {
    int status;
    std::string code;
  };
  // With retries off each case ends at its first answer, so there is no pause to step through.
  ObjectStorageConfiguration noRetries;
  noRetries.maxRetryCount = 0;
  for (const Case& c :
       {Case{200, "InternalError"}, Case{400, "InvalidPart"}, Case{403, "SecurityTokenExpired"}}) {
    service.on("POST", "/b/k", xml(errorXml(c.code, "refused here"), c.status));
    auto completed =
        finish(client(noRetries)->completeMultipartUpload({"b", "k", "U1", {{1, "E1", 5}}}));
    SCOPED_TRACE(c.code);
    ASSERT_FALSE(completed.ok());
    EXPECT_EQ(completed.error->domain(), ObjectStorageClient::kErrorDomain);
    // The error's code is the HTTP status, even when that is 200; the storage's own code is a
    // string in userInfo.
    EXPECT_EQ(completed.error->code(), c.status);
    EXPECT_EQ(completed.error->userInfo()["Code"], c.code);
    EXPECT_EQ(completed.error->userInfo()["Message"], "refused here");
  }
  // Each case sends the same request, so looking at the last one is enough.
  const RecordedRequest sent = *service.lastRequest();
  EXPECT_EQ(sent.target, "/b/k?uploadId=U1");
  auto list = platform::ObjectStorageXml::parse(sent.body);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->records.size(), 1u);
  EXPECT_EQ(list->records[0].fields["PartNumber"], "1");
  // The caller gave the ETag bare as E1, and the client puts the quotes back in the part list.
  EXPECT_EQ(list->records[0].fields["ETag"], "\"E1\"");
}

TEST_F(ObjectStorageTest, AFailedRequestIsSentAgainAfterGrowingPausesAtMostThreeTimes) {
  // A list of answers is used up in turn: two 503s and then a success make three sends with two
  // pauses between them.
  service.on("POST", "/b/k",
             std::vector<FakeAnswer>{FakeAnswer::empty(503), FakeAnswer::empty(503),
                                     xml(initiatedXml("U7"))});
  auto task = client()->initiateMultipartUpload({"b", "k"});
  // The request alone is not enough to wait for: the pause is set only once its answer has been
  // read, and moving the clock before that would fire nothing.
  ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
  EXPECT_EQ(count("POST", "/b/k"), 1u);
  // 0.9 and then 0.1 pin the first pause at one second from both sides: nothing is sent just
  // before it and a request follows at it. 1.9 and 0.1 do the same for the second pause of two
  // seconds.
  MainQueue::shared().advance(0.9);
  EXPECT_TRUE(staysQuiet([&] { return count("POST", "/b/k") > 1; }));
  MainQueue::shared().advance(0.1);
  ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
  EXPECT_EQ(count("POST", "/b/k"), 2u);
  MainQueue::shared().advance(1.9);
  EXPECT_TRUE(staysQuiet([&] { return count("POST", "/b/k") > 2; }));
  MainQueue::shared().advance(0.1);
  auto initiated = finish(task);
  ASSERT_TRUE(initiated.ok());
  EXPECT_EQ(initiated.result->uploadId, "U7");

  // A single answer is given to each request, so this operation uses up its retries.
  service.on("POST", "/b/k", FakeAnswer::empty(500));
  auto failing = client()->initiateMultipartUpload({"b", "k"});
  for (double pause : {1.0, 2.0, 4.0}) {
    ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
    MainQueue::shared().advance(pause);
  }
  auto failed = finish(failing);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error->code(), 500);
  // Three sends from the first operation, then one send and three retries from the second.
  EXPECT_EQ(count("POST", "/b/k"), 3u + 4u);
}

TEST_F(ObjectStorageTest, AFailedPartIsSentAgainAfterPausesDoublingTo60SecondsUntilStored) {
  service.on("POST", "/b/v.mp4", xml(initiatedXml("U1")));
  // Eight refusals match the eight pauses listed below, and the ninth send is stored. The pauses
  // double from 1 to 32 seconds; the next would be 64 and is held at 60.
  std::vector<FakeAnswer> partAnswers(8, xml(errorXml("InternalError", "busy"), 500));
  partAnswers.push_back(FakeAnswer::empty(200).withHeader("ETag", "\"E1\""));
  service.on("PUT", "/b/v.mp4", partAnswers);
  // Initiation and completion are both a POST to the same path, so the handler tells them apart by
  // the target. The completion carries uploadId, which does not contain "uploads".
  service.on("POST", "/b/v.mp4", [](const RecordedRequest& request) {
    return request.target.find("uploads") != std::string::npos
               ? xml(initiatedXml("U1"))
               : xml("<CompleteMultipartUploadResult><Location>L</Location><ETag>\"X-1\"</ETag>"
                     "</CompleteMultipartUploadResult>");
  });
  // The client's own retries are off, so the pauses measured here are those of the upload alone.
  ObjectStorageConfiguration noRetries;
  noRetries.maxRetryCount = 0;
  // Atomic because the callback may run on another thread than the test's.
  std::atomic<int> stored{0};
  ObjectStorageFileUpload::Callbacks callbacks;
  callbacks.partStored = [&](const auto& parts) { stored = static_cast<int>(parts.size()); };
  auto upload =
      ObjectStorageFileUpload::start(client(noRetries), "b", "v.mp4", fileOf(1000), callbacks);
  // The first send happens without a pause, so one request is expected before the first step of
  // the clock.
  std::size_t sent = 1;
  for (double pause : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 60.0, 60.0}) {
    SCOPED_TRACE(pause);
    // The count alone would already hold while the answer is on its way; the pending timer shows
    // that the failure has been read and the pause has begun.
    ASSERT_TRUE(waitFor([&] {
      return count("PUT", "/b/v.mp4") == sent && MainQueue::shared().pendingTimerCount() > 0;
    }));
    // Stops half a second short of the pause, so a shorter one would be caught, and then moves on
    // to its end.
    MainQueue::shared().advance(pause - 0.5);
    EXPECT_TRUE(staysQuiet([&] { return count("PUT", "/b/v.mp4") > sent; }));
    MainQueue::shared().advance(0.5);
    ++sent;
  }
  auto completed = finish(upload);
  ASSERT_TRUE(completed.ok()) << completed.error->text();
  EXPECT_EQ(completed.result->eTag, "X-1");
  EXPECT_EQ(count("PUT", "/b/v.mp4"), 9u);
  // The 1000 bytes fit in one part, so a single part is reported as stored.
  EXPECT_EQ(stored, 1);
}

TEST_F(ObjectStorageTest, CancellingEndsAPauseOrAPartInFlightAtOnceAndNothingIsCompleted) {
  ObjectStorageConfiguration noRetries;
  noRetries.maxRetryCount = 0;
  for (bool inFlight : {false, true}) {
    SCOPED_TRACE(inFlight ? "part in flight" : "pause");
    // Each round has its own service, so its counts start at none and the stalled request of one
    // round cannot reach the other. client() is not used because it points at the fixture's
    // service.
    FakeService storage;
    storage.on("POST", "/b/v.mp4", xml(initiatedXml("U1")));
    storage.on("PUT", "/b/v.mp4", inFlight ? FakeAnswer::noAnswer() : FakeAnswer::empty(500));
    auto storageClient = ObjectStorageClient::make(
        "127.0.0.1:" + std::to_string(storage.port()), [] { return kCredentials; },
        [&] {
          auto configuration = noRetries;
          configuration.plainHttpHosts = {"127.0.0.1"};
          return configuration;
        }());
    std::atomic<int> reports{0};
    ObjectStorageFileUpload::Callbacks callbacks;
    callbacks.partStored = [&](const auto&) { ++reports; };
    auto upload =
        ObjectStorageFileUpload::start(storageClient, "b", "v.mp4", fileOf(3000), callbacks);
    // With a stalled answer there is no timer to wait for, so the arrival of the part is enough.
    // In the other round the pause must have begun, or the cancel could fall while the part is
    // still in flight.
    ASSERT_TRUE(waitFor([&] {
      return storage.requests("PUT", "/b/v.mp4").size() == 1 &&
             (inFlight || MainQueue::shared().pendingTimerCount() > 0);
    }));
    upload->cancel();
    // Ends without the clock moving and without the stalled answer.
    auto ended = upload->wait();
    ASSERT_FALSE(ended.ok());
    // A cancelled upload ends with an error, not with an empty success, so callers can tell it
    // from a completed one.
    EXPECT_TRUE(ended.error->isNet(Error::kCancelled));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(storage.requests("POST", "/b/v.mp4").size(), 1u);  // the initiation only
    storage.stop();
  }
}

// An upload the storage no longer knows (it expired there) takes no part again: continuing it
// ends with the storage's answer at the first part, with nothing completed.
TEST_F(ObjectStorageTest, AnUploadTheStorageNoLongerKnowsEndsAtItsFirstRefusedPart) {
  service.on("PUT", "/b/v.mp4",
             xml(errorXml("NoSuchUpload", "The specified upload does not exist."), 404));
  ObjectStorageConfiguration noRetries;
  noRetries.maxRetryCount = 0;
  std::atomic<int> failures{0};
  ObjectStorageFileUpload::Callbacks callbacks;
  callbacks.partFailed = [&](const Error&) { ++failures; };
  // The upload resumes with part 1 stored. The file has 3000 bytes and parts have 1000, so parts 2
  // and 3 are left, and the first PUT is part 2.
  auto upload = ObjectStorageFileUpload::start(
      client(noRetries), "b", "v.mp4", fileOf(3000), callbacks,
      ObjectStorageFileUpload::Resume{"U7", {{1, "E1", 1000}}}, 1000);
  auto ended = finish(upload);
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error->domain(), ObjectStorageClient::kErrorDomain);
  EXPECT_EQ(ended.error->code(), 404);
  EXPECT_EQ(ended.error->userInfo().value("Code", ""), "NoSuchUpload");
  // One PUT shows that part 3 was not tried after part 2 was refused. No POST shows neither a new
  // initiation nor a completion.
  EXPECT_EQ(count("PUT", "/b/v.mp4"), 1u);
  EXPECT_EQ(count("POST", "/b/v.mp4"), 0u);
  EXPECT_EQ(MainQueue::shared().pendingTimerCount(), 0u) << "no pause before another try";
}

TEST_F(ObjectStorageTest, AnAbortIsASignedDeleteOfTheUploadAndARefusalCarriesItsCode) {
  struct Case {
    FakeAnswer answer;
    int status;  // 0: aborted
    std::string code;
  };
  const std::vector<Case> cases = {
      {FakeAnswer::empty(204), 0, ""},
      {xml(errorXml("NoSuchUpload", "The specified upload does not exist."), 404), 404,
       "NoSuchUpload"},
      {xml(errorXml("SignatureDoesNotMatch", "refused here"), 403), 403, "SignatureDoesNotMatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The cases share one path and the service keeps its record across them, so the count is
    // compared with this one.
    const std::size_t before = count("DELETE", "/b/video/diary/2.mp4");
    service.on("DELETE", "/b/video/diary/2.mp4", c.answer);
    auto aborted = finish(client()->abortMultipartUpload({"b", "video/diary/2.mp4", "0A1B2C"}));
    if (c.status == 0) {
      EXPECT_TRUE(aborted.ok()) << aborted.error->text();
    } else {
      // An ASSERT, because the lines below read the error and must not run without one.
      ASSERT_FALSE(aborted.ok());
      EXPECT_EQ(aborted.error->domain(), ObjectStorageClient::kErrorDomain);
      EXPECT_EQ(aborted.error->code(), c.status);
      EXPECT_EQ(aborted.error->userInfo()["Code"], c.code);
    }
    // A refusal is final: it is asked once.
    EXPECT_EQ(count("DELETE", "/b/video/diary/2.mp4"), before + 1);
    EXPECT_EQ(MainQueue::shared().pendingTimerCount(), 0u);

    const RecordedRequest sent = *service.lastRequest();
    EXPECT_EQ(sent.method, "DELETE");
    EXPECT_EQ(sent.target, "/b/video/diary/2.mp4?uploadId=0A1B2C");
    EXPECT_TRUE(sent.body.empty());
    EXPECT_EQ(sent.header("x-oss-security-token"), kCredentials.securityToken);
    // Signed as the service checks it: the upload is part of the signed resource.
    const std::string canonical = "DELETE\n\n\n" + sent.header("Date").value_or("") +
                                  "\nx-oss-security-token:" + kCredentials.securityToken +
                                  "\n/b/video/diary/2.mp4?uploadId=0A1B2C";
    // The signed text above is spelled out by hand instead of coming from canonicalString(), so a
    // mistake there cannot cancel itself out. The two empty lines are the missing MD5 and type.
    EXPECT_EQ(sent.header("Authorization"),
              ObjectStorageSigner::authorization(kCredentials.accessKeyId,
                                                 kCredentials.accessKeySecret, canonical));
  }

  // A server error is asked again after the pause, as for the other operations.
  service.on("DELETE", "/b/k",
             std::vector<FakeAnswer>{FakeAnswer::empty(503), FakeAnswer::empty(204)});
  auto task = client()->abortMultipartUpload({"b", "k", "U2"});
  ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
  // One second is the full first pause, so this single step releases the second try.
  MainQueue::shared().advance(1);
  auto retried = finish(task);
  EXPECT_TRUE(retried.ok());
  EXPECT_EQ(count("DELETE", "/b/k"), 2u);
}

// A request waiting out its pause holds nothing once the main queue drops the pause unfired (a
// test's reset, a queue torn down): the task and what it would call go.
TEST_F(ObjectStorageTest, APauseDroppedUnfiredLeavesNothingHeld) {
  service.on("DELETE", "/b/k", FakeAnswer::empty(503));
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> weakHeld = held;
  // A weak pointer to void watches the task without naming its type.
  std::weak_ptr<void> weakTask;
  {
    // The scope ends the test's own hold on the task, leaving only what the pause keeps alive.
    auto task = client()->abortMultipartUpload({"b", "k", "U3"});
    // The callback holds its own copy of the pointer, so weakHeld can expire only after the
    // callback itself is gone.
    task->then([held](const auto&) { ++*held; });
    weakTask = task;
    // Waits for the pause to begin, since a request still in flight might hold the task for
    // reasons of its own.
    ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
  }
  // The test lets go of its copy first; otherwise weakHeld would stay alive whatever the queue
  // does.
  held.reset();
  MainQueue::shared().resetForTesting();
  EXPECT_TRUE(weakTask.expired());
  EXPECT_TRUE(weakHeld.expired());
}

// A part the storage refuses for what it is would be refused for ever: the upload ends there.
TEST_F(ObjectStorageTest, APartRefusedForWhatItIsEndsTheUploadWithoutAnotherTry) {
  service.on("PUT", "/b/v.mp4", xml(errorXml("EntityTooLarge", "too large"), 400));
  std::atomic<int> failures{0};
  ObjectStorageFileUpload::Callbacks callbacks;
  callbacks.partFailed = [&](const Error&) { ++failures; };
  // Retries are left on here, so the single PUT counted below shows that neither the client nor
  // the upload tried again. Part 1 counts as stored, so the work begins at part 2.
  auto upload = ObjectStorageFileUpload::start(
      client(), "b", "v.mp4", fileOf(3000), callbacks,
      ObjectStorageFileUpload::Resume{"U7", {{1, "E1", 1000}}}, 1000);
  auto ended = finish(upload);
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error->userInfo().value("Code", ""), "EntityTooLarge");
  EXPECT_EQ(count("PUT", "/b/v.mp4"), 1u);
  // partFailed is not called for a refusal that ends the upload; the outcome carries that error
  // instead.
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(count("POST", "/b/v.mp4"), 0u) << "nothing is completed";
}

// Each attempt is read by the one outcome rule: what may pass is sent again, a refusal and an
// upload the storage no longer knows are not, and a 2xx that is not the answer is no success.
TEST_F(ObjectStorageTest, ACompletionIsSentAgainOnlyForWhatMayPass) {
  struct Case {
    std::string name;
    FakeAnswer first;
    std::size_t attempts;
    std::string code;  // of the end, when it failed
  };
  const std::string done =
      "<?xml version=\"1.0\"?>\n<CompleteMultipartUploadResult><Location>L</Location>"
      "<ETag>\"C\"</ETag></CompleteMultipartUploadResult>";
  // The first four may pass and take two sends. 429 and 408 are among them although they are 4xx,
  // so the class of the status alone does not decide. The second has a well-formed body with
  // status 200, but it is not a completion result.
  const std::vector<Case> cases = {
      {"cut mid-body", FakeAnswer::droppedMidBody(done, 10), 2, ""},
      {"a 2xx that is no answer", xml("<Nothing/>"), 2, ""},
      {"429", FakeAnswer::empty(429), 2, ""},
      {"408", FakeAnswer::empty(408), 2, ""},
      {"a refusal of the request", xml(errorXml("InvalidPart", "no"), 400), 1, "InvalidPart"},
      {"an upload ended", xml(errorXml("NoSuchUpload", "gone"), 404), 1, "NoSuchUpload"},
      {"credentials refused", xml(errorXml("AccessDenied", "no"), 403), 1, "AccessDenied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = count("POST", "/b/k");
    // The success is queued even for the refusals, so a wrong second try would succeed and show up
    // in both the count and the outcome.
    service.on("POST", "/b/k", std::vector<FakeAnswer>{c.first, xml(done)});
    auto task = client()->completeMultipartUpload({"b", "k", "U1", {{1, "E1", 5}}});
    // Only the cases that are sent again set a timer; waiting for one in the others would run into
    // the time limit.
    if (c.attempts > 1) {
      ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
      MainQueue::shared().advance(1);
    }
    auto completed = finish(task);
    EXPECT_EQ(count("POST", "/b/k") - before, c.attempts);
    if (c.code.empty()) {
      EXPECT_TRUE(completed.ok());
    } else {
      ASSERT_FALSE(completed.ok());
      EXPECT_EQ(completed.error->userInfo().value("Code", ""), c.code);
    }
  }
}

TEST_F(ObjectStorageTest, AHeadTellsWhetherTheStorageHoldsAnObjectAndItsSize) {
  service.serveFile("/b/video/diary/1.mp4", std::string(4321, 'v'),
                    FakeService::FileOptions().withETag("\"T1\""));
  auto held = finish(client()->headObject({"b", "video/diary/1.mp4"}));
  ASSERT_TRUE(held.ok()) << held.error->text();
  EXPECT_TRUE(held.result->exists);
  // The size of the 4321 bytes served is reported although a HEAD answer carries no body.
  EXPECT_EQ(held.result->size, 4321);
  EXPECT_EQ(held.result->eTag, "T1");
  const RecordedRequest sent = *service.lastRequest();
  EXPECT_EQ(sent.method, "HEAD");
  EXPECT_TRUE(sent.header("Authorization"));

  service.on("HEAD", "/b/video/diary/2.mp4", FakeAnswer::empty(404));
  auto absent = finish(client()->headObject({"b", "video/diary/2.mp4"}));
  ASSERT_TRUE(absent.ok()) << "a 404 answers the question";
  EXPECT_FALSE(absent.result->exists);

  // Retries are off so that the 503 ends the operation at once instead of beginning a pause.
  ObjectStorageConfiguration noRetries;
  noRetries.maxRetryCount = 0;
  service.on("HEAD", "/b/video/diary/3.mp4", FakeAnswer::empty(503));
  auto unanswered = finish(client(noRetries)->headObject({"b", "video/diary/3.mp4"}));
  ASSERT_FALSE(unanswered.ok());
  // A 503 leaves the question open, so it is an error of the kind NotNow. A caller must not take
  // it for the 404 above, which is a success with exists false.
  EXPECT_EQ(platform::CallOutcome::ofError(*unanswered.error), platform::CallOutcome::Kind::NotNow);
}
