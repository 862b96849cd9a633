/*
 * Drives YQAliyunViewModel against a service and storage in this process, from the credentials
 * request through single puts and multipart uploads, and compares what the callbacks told with the
 * requests that arrived. The usual order is ready(), then Reports::attach, then the upload, so
 * that no callback is missed. Fault switches of the fixture are set before the request they are
 * meant for. Pauses between attempts pass on the manual clock, so a test waits until the pause's
 * timer is pending and then advances the driver.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "StorageFixture.h"
#include "foundation/YQDBManager.h"
#include "platform/base/Dates.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "publish/YQAliyunViewModel.h"
#include "publish/YQUploadNames.h"
#include "service/YQLogManager.h"

using platform::MainQueue;

namespace {
constexpr std::int64_t kMebibyte = 1024 * 1024;

// The outcome of one upload, as its callbacks told it.
struct Reports {
  // The counters are atomic, so ended() can poll them without taking the mutex.
  std::atomic<int> initiated{0};
  std::atomic<int> partReports{0};
  std::atomic<int> progress{0};
  std::atomic<int> successes{0};
  std::atomic<int> failures{0};
  std::string key;
  std::string uploadId;
  std::vector<YQOSSPartInfoPtr> lastParts;
  std::optional<platform::Error> error;
  std::mutex mutex;

  // The callbacks capture this object by pointer, so it must stay in place for as long as the
  // model may call them.
  void attach(YQAliyunViewModel& model) {
    model.multipartUploadInitSuccess = [this](const std::string& id, const std::string&) {
      std::lock_guard lock(mutex);
      uploadId = id;
      ++initiated;
      return true;
    };
    model.multipartUploadPartSuccess = [this](const std::vector<YQOSSPartInfoPtr>& parts) {
      std::lock_guard lock(mutex);
      lastParts = parts;
      ++partReports;
    };
    model.loadingProgress = [this](double, double, double) { ++progress; };
    // The key is stored before the count rises, and the error below likewise: a test that has seen
    // ended() turn true finds the value already there.
    model.uploadSuccess = [this](const std::string& objectKey) {
      key = objectKey;
      ++successes;
    };
    model.failure = [this](const platform::Error& e) {
      error = e;
      ++failures;
    };
  }
  bool ended() const { return successes + failures > 0; }
};
}  // namespace

class YQAliyunViewModelTest : public ::testing::Test, public StorageFixture {
 protected:
  // A view model of `file` whose credentials request has been answered.
  std::shared_ptr<YQAliyunViewModel> ready(const std::filesystem::path& file,
                                           std::string type = "1") {
    auto model = YQAliyunViewModel::initWithFileUrl(file);
    // Tests that expect an audio key pass "0" here; the multipart tests keep "1" and expect video
    // keys.
    model->setObjectType(type);
    // Empty means no answer yet and false means refused, so the wait ends on either answer and a
    // refusal shows in the check after it.
    std::optional<bool> fetched;
    model->fetchBaseInfoWithFetchResult([&](bool ok) { fetched = ok; });
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(waitFor([&] { return fetched.has_value(); }));
    EXPECT_EQ(fetched, true);
    return model;
  }
};

TEST_F(YQAliyunViewModelTest, KeysCarryTheMonthOfTheDeviceZoneTheSecondsAndTheRandomNumber) {
  // 2023-10-31 16:00:00.9 UTC is already November in Shanghai.
  platform::Dates::setNow(1698768000.9);
  std::uint32_t next = 5;
  // The source reads the local `next` by reference: each row sets its number before asking for
  // names, and the source has to be taken out again before the test returns.
  YQUploadNames::setRandomSourceForTesting([&] { return next; });
  struct Case {
    std::string zone;
    std::uint32_t random;
    std::string audio, video, exported;
  };
  // The .9 s is cut off, not rounded. After the ten digits of the seconds comes 100000 + random %
  // 999999: 5 gives 100005; 999998 is the largest remainder and gives 1099998, one digit more;
  // 4294967295 leaves 971589 and gives 1071589.
  const std::vector<Case> cases = {
      {"Asia/Shanghai", 5, "audio/diary/202311/1698768000100005.mp3",
       "video/diary/202311/1698768000100005.mp4", "1698768000100005.mp4"},
      {"UTC", 999998, "audio/diary/202310/16987680001099998.mp3",
       "video/diary/202310/16987680001099998.mp4", "16987680001099998.mp4"},
      {"UTC", 0xFFFFFFFFu, "audio/diary/202310/16987680001071589.mp3",
       "video/diary/202310/16987680001071589.mp4", "16987680001071589.mp4"},
  };
  // The file need not exist, since the names come from the clock, the zone and the random number.
  auto model = YQAliyunViewModel::initWithFileUrl("/nowhere.mp4");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone + " " + std::to_string(c.random));
    platform::Dates::setTimeZone(c.zone);
    next = c.random;
    EXPECT_EQ(model->audioFileName(), c.audio);
    EXPECT_EQ(model->videoFileName(), c.video);
    EXPECT_EQ(YQUploadNames::exportedVideoFileName(), c.exported);
  }
  platform::Dates::setTimeZone("");
  YQUploadNames::setRandomSourceForTesting(nullptr);
}

TEST_F(YQAliyunViewModelTest, CredentialsAreAcceptedOnlyWithABucket) {
  auto model = ready(temporaryFile("a.mp3", 10));
  EXPECT_TRUE(model->enable());
  EXPECT_EQ(model->bucket(), "b");
  EXPECT_EQ(model->endpoint(), "http://127.0.0.1:" + std::to_string(service.port()));
  EXPECT_EQ(model->domain(), "http://media.test/b");

  // Set once the first model has its answer, so that the refusal meets the second model's request.
  refuseCredentials = true;
  auto refused = YQAliyunViewModel::initWithFileUrl(temporaryFile("b.mp3", 10));
  std::optional<bool> fetched;
  refused->fetchBaseInfoWithFetchResult([&](bool ok) { fetched = ok; });
  ASSERT_TRUE(waitFor([&] { return fetched.has_value(); }));
  EXPECT_EQ(fetched, false);
  EXPECT_FALSE(refused->enable());
  driver.settle();
  EXPECT_EQ(driver.messages().texts(), std::vector<std::string>{"初始化阿里云服务失败"});

  // Without credentials nothing is sent: the put fails at once, a multipart upload is skipped.
  std::optional<platform::Error> error;
  refused->failure = [&](const platform::Error& e) { error = e; };
  refused->startUpload();
  // No wait stands before this check: the failure callback has to run within startUpload itself.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->userInfo().value("reason", ""), "鉴权失败");
  refused->multipartUpload();
  // One quiet check covers both calls, because a single put and a part both arrive as a PUT under
  // /b/.
  EXPECT_TRUE(staysQuiet([&] { return service.requests("PUT", "/b/.*").size() > 0; }));
  EXPECT_EQ(initiations(), 0u);
}

TEST_F(YQAliyunViewModelTest, SinglePutSendsTheFileUnderAnAudioKeyWithItsOverlay) {
  const auto file = temporaryFile("DiaryAudioFile.mp3", 300 * 1024);
  auto model = ready(file, "0");
  Reports reports;
  reports.attach(*model);
  model->startUpload();
  // Looked up with no wait in between, so the overlay must be up when startUpload returns.
  auto hud = platform::ProgressHUD::hudFor(window);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->label()->text(), "音频上传中...");
  EXPECT_EQ(hud->mode(), platform::ProgressHUDMode::AnnularDeterminate);
  ASSERT_TRUE(waitFor([&] { return reports.ended(); }));
  EXPECT_EQ(reports.successes, 1);
  EXPECT_TRUE(reports.key.starts_with("audio/diary/")) << reports.key;
  EXPECT_TRUE(reports.key.ends_with(".mp3"));
  ASSERT_EQ(puts(), 1u);
  const auto put = service.requests("PUT", "/b/.*").front();
  // The path that arrived must carry the very key the callback told, as that key is what a caller
  // keeps of the upload.
  EXPECT_EQ(put.path, "/b/" + reports.key);
  EXPECT_EQ(put.body.size(), 300u * 1024);
  EXPECT_EQ(put.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(hud->progress(), 1.0);
  driver.advance(1);
  EXPECT_FALSE(platform::ProgressHUD::hudFor(window)) << "the overlay hides 0.5 s later";
}

TEST_F(YQAliyunViewModelTest, PartCountsFollowTheFileSize) {
  struct Case {
    std::int64_t size;
    std::vector<int> parts;
    std::int64_t lastSize;
  };
  // Parts are 1 MiB and their number is rounded up: 2 MiB makes two parts and no empty third, one
  // byte more makes a third part of 1 byte, and a file of a single byte still makes one part.
  const std::vector<Case> cases = {
      {2 * kMebibyte, {1, 2}, kMebibyte},
      {2 * kMebibyte + 1, {1, 2, 3}, 1},
      {1, {1}, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto model = ready(temporaryFile("v" + std::to_string(++n) + ".mp4", c.size));
    Reports reports;
    reports.attach(*model);
    model->multipartUpload();
    ASSERT_TRUE(waitFor([&] { return reports.ended(); }));
    ASSERT_EQ(reports.successes, 1) << (reports.error ? reports.error->text() : "");
    EXPECT_TRUE(reports.key.starts_with("video/diary/")) << reports.key;
    // The parts put, the parts listed in the completion and the parts reported to the callback are
    // counted separately, since each could go wrong alone.
    EXPECT_EQ(partNumbersSent(reports.uploadId), c.parts);
    EXPECT_EQ(completedParts()[reports.uploadId], c.parts);
    EXPECT_EQ(reports.initiated, 1);
    EXPECT_EQ(reports.partReports, static_cast<int>(c.parts.size()));
    ASSERT_EQ(reports.lastParts.size(), c.parts.size());
    EXPECT_EQ(reports.lastParts.back()->size, c.lastSize);
    // The storage answers part n with the ETag "E" and n, so the last ETag also shows that the
    // answers were kept in part order.
    EXPECT_EQ(reports.lastParts.back()->eTag, "E" + std::to_string(c.parts.back()));
    EXPECT_GT(reports.progress, 0);
  }
}

TEST_F(YQAliyunViewModelTest, AnEmptyOrMissingFileFailsWithoutInitiating) {
  for (bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "empty" : "missing");
    const auto file =
        exists ? temporaryFile("empty.mp4", 0) : platform::Folders::temporary() / "gone.mp4";
    // ready() succeeds in both cases, because the credentials are fetched without a look at the
    // file; the failure has to come from multipartUpload.
    auto model = ready(file);
    Reports reports;
    reports.attach(*model);
    model->multipartUpload();
    ASSERT_TRUE(waitFor([&] { return reports.ended(); }));
    EXPECT_EQ(reports.failures, 1);
    EXPECT_EQ(reports.successes, 0);
  }
  // Failing before the initiation matters: an upload opened at the storage and then dropped would
  // leave something there to clean up.
  EXPECT_EQ(initiations(), 0u);
  EXPECT_EQ(completions(), 0u);
}

TEST_F(YQAliyunViewModelTest, AResumeSendsOnlyTheMissingPartsAndCompletesWithAll) {
  const auto file = temporaryFile("r.mp4", 3 * kMebibyte);
  struct Case {
    std::vector<YQOSSPartInfoPtr> stored;
    std::vector<int> sent;
  };
  // The file makes three parts. With part 1 stored, 2 and 3 are sent; with all three stored
  // nothing is sent, yet the completion must still go out, or the upload would stay open.
  const std::vector<Case> cases = {
      {{YQOSSPartInfo::partInfoWithPartNum(1, "E1", kMebibyte)}, {2, 3}},
      {{YQOSSPartInfo::partInfoWithPartNum(1, "E1", kMebibyte),
        YQOSSPartInfo::partInfoWithPartNum(2, "E2", kMebibyte),
        YQOSSPartInfo::partInfoWithPartNum(3, "E3", kMebibyte)},
       {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // An ID for each row keeps the requests of one row out of the counts of the next.
    const std::string uploadId = "OLD" + std::to_string(++n);
    SCOPED_TRACE(uploadId);
    auto model = ready(file);
    Reports reports;
    reports.attach(*model);
    model->multipartUploadWithUploadID(uploadId, "video/diary/202311/1.mp4", c.stored);
    ASSERT_TRUE(waitFor([&] { return reports.ended(); }));
    ASSERT_EQ(reports.successes, 1);
    EXPECT_EQ(reports.key, "video/diary/202311/1.mp4");
    // The upload ID was handed in, so no new one is announced.
    EXPECT_EQ(reports.initiated, 0);
    EXPECT_EQ(partNumbersSent(uploadId), c.sent);
    EXPECT_EQ(completedParts()[uploadId], (std::vector<int>{1, 2, 3}));
  }
  EXPECT_EQ(initiations(), 0u);
}

TEST_F(YQAliyunViewModelTest, AResumeWhoseFileIsGoneOrShorterFailsWithoutCompleting) {
  // These parts stand for 2 MiB, while the shorter file holds 1 MiB + 10 bytes, so its second part
  // would have 10 bytes. Completing with the stored ETags would pass off an object that the file
  // no longer matches.
  const std::vector<YQOSSPartInfoPtr> stored = {
      YQOSSPartInfo::partInfoWithPartNum(1, "E1", kMebibyte),
      YQOSSPartInfo::partInfoWithPartNum(2, "E2", kMebibyte)};
  for (bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "shorter" : "gone");
    const auto file = exists ? temporaryFile("short.mp4", kMebibyte + 10)
                             : platform::Folders::temporary() / "gone.mp4";
    auto model = ready(file);
    Reports reports;
    reports.attach(*model);
    model->multipartUploadWithUploadID("OLD", "video/diary/1.mp4", stored);
    ASSERT_TRUE(waitFor([&] { return reports.ended(); }));
    EXPECT_EQ(reports.failures, 1);
  }
  EXPECT_EQ(completions(), 0u);
  // Without an ID the helper looks at the parts of every upload, so this covers both rows.
  EXPECT_TRUE(partNumbersSent().empty());
}

TEST_F(YQAliyunViewModelTest, ACancelDuringAPartSendsNoMoreAndReportsNothing) {
  // Holds the answer from part 1 on, so that the cancel surely falls while that part is still out.
  holdFromPart = 1;
  auto model = ready(temporaryFile("c.mp4", 3 * kMebibyte));
  Reports reports;
  reports.attach(*model);
  model->multipartUpload();
  ASSERT_TRUE(waitFor([&] { return partNumbersSent().size() == 1; }));
  model->multipartUploadCancel();
  EXPECT_TRUE(model->multiPartUploadCancleFlag());
  // Lifted after the cancel, so that no answer to the part can overtake it.
  holdFromPart = 0;
  EXPECT_TRUE(staysQuiet([&] { return partNumbersSent().size() > 1 || reports.ended(); }));
  // Five seconds outlast the pause before a repeat (about 1 s, see the next test), so a repeat
  // still waiting on a timer would show up now.
  driver.advance(5);
  EXPECT_TRUE(staysQuiet([&] { return partNumbersSent().size() > 1 || reports.ended(); }));
  EXPECT_EQ(reports.partReports, 0);
  EXPECT_EQ(completions(), 0u);
}

TEST_F(YQAliyunViewModelTest, AFailedPartIsSentAgainOnlyAfterAPause) {
  failPartTimes = 1;
  auto model = ready(temporaryFile("p.mp4", 1000));
  Reports reports;
  reports.attach(*model);
  model->multipartUpload();
  // Waits for the timer as well as for the request: if the clock moved before the pause began, the
  // advance would be lost and the repeat would come later than reckoned.
  ASSERT_TRUE(waitFor([&] {
    return partNumbersSent().size() == 1 && MainQueue::shared().pendingTimerCount() > 0;
  }));
  // The two steps bracket a pause of 1 s: nothing may be sent at 0.9 s, and the part must go out
  // by 1.1 s.
  driver.advance(0.9);
  EXPECT_TRUE(staysQuiet([&] { return partNumbersSent().size() > 1; }));
  driver.advance(0.2);
  ASSERT_TRUE(waitFor([&] { return reports.ended(); }));
  EXPECT_EQ(reports.successes, 1);
  EXPECT_EQ(partNumbersSent(), (std::vector<int>{1, 1}));
}

TEST_F(YQAliyunViewModelTest, AnExpiredTokenIsRenewedBeforeThePartIsSentAgain) {
  expirePartTimes = 1;
  auto model = ready(temporaryFile("x.mp4", 1000));
  Reports reports;
  reports.attach(*model);
  model->multipartUpload();
  // The first request came from ready(); the second is the renewal that the expired token sets
  // off.
  ASSERT_TRUE(waitFor([&] { return credentialRequests() == 2; }));
  // The renewal alone does not send the part: the repeat still waits for its pause, which is
  // passed below.
  EXPECT_EQ(partNumbersSent().size(), 1u);
  ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
  driver.advance(1.1);
  ASSERT_TRUE(waitFor([&] { return reports.ended(); }));
  EXPECT_EQ(reports.successes, 1);
  const auto sent = service.requests("PUT", "/b/.*");
  ASSERT_EQ(sent.size(), 2u);
  // The key in the header tells which credentials signed the request, so key1 and then key2 show
  // that the repeat was signed anew and not just sent again.
  EXPECT_NE(sent[0].header("Authorization").value_or("").find("STS.key1:"), std::string::npos);
  EXPECT_NE(sent[1].header("Authorization").value_or("").find("STS.key2:"), std::string::npos);
}

TEST_F(YQAliyunViewModelTest, NoCredentialReachesALogLineOrTheFailureLog) {
  std::mutex mutex;
  std::vector<std::string> lines;
  // Debug lines are turned on so that the search covers the most detailed output as well.
  platform::Log::setDebugEnabled(true);
  platform::Log::setSink([&](platform::LogLevel, const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  // A failed part and a refused completion lead the upload through its error paths, where request
  // details are likeliest to be logged.
  failPartTimes = 1;
  refuseCompletion = true;
  auto video = ready(temporaryFile("l.mp4", 1000));
  Reports reports;
  reports.attach(*video);
  video->multipartUpload();
  ASSERT_TRUE(waitFor([&] { return MainQueue::shared().pendingTimerCount() > 0; }));
  driver.advance(1.1);
  ASSERT_TRUE(waitFor([&] { return reports.ended(); }));

  // A refused put goes to the failure log with the refusal's code and message.
  service.on("PUT", "/b/audio/.*", [](const auto&) {
    return platform::testing::FakeAnswer::text(
        "<Error><Code>SignatureDoesNotMatch</Code><Message>bad signature</Message></Error>", 403,
        "application/xml");
  });
  // Type "0" gives the file an audio key, and the refusal above answers just those paths.
  auto audio = ready(temporaryFile("l.mp3", 1000), "0");
  Reports putReports;
  putReports.attach(*audio);
  audio->startUpload();
  ASSERT_TRUE(waitFor([&] { return putReports.ended(); }));
  EXPECT_EQ(putReports.failures, 1);
  // The sink refers to the local mutex and lines, so it is taken out before the lines are read
  // without the lock and before both locals end.
  platform::Log::setSink(nullptr);

  std::vector<std::string> texts = lines;
  for (const auto readRows =
           YQDBManager::manager().objectsAtTable(YQLogManager::kTable).valueOrEvenIfUnknown({});
       const auto& object : readRows) {
    texts.push_back(object.value().dump());
  }
  // The checks for absence would also pass on no text at all; finding the refusal's code proves
  // that there was something to search.
  bool logged = false;
  for (const auto& text : texts) {
    logged = logged || text.find("SignatureDoesNotMatch") != std::string::npos;
    EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
    EXPECT_EQ(text.find(kToken), std::string::npos) << text;
    for (const auto& request : service.requests()) {
      if (auto authorization = request.header("Authorization")) {
        // Looks for the signature, which follows the colon after the key's name. In a header
        // without a colon, npos + 1 wraps to 0 and the whole header is looked for.
        EXPECT_EQ(text.find(authorization->substr(authorization->find(':') + 1)), std::string::npos)
            << text;
      }
    }
  }
  EXPECT_TRUE(logged) << "the failure log holds the refusal";
}
