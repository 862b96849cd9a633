/*
 * Runs downloads against a local fake service and checks the file handed over, the progress, the
 * requests sent and what stays in the temporary folder. Most tests stall the first answer part
 * way, stop the task by suspending or cancelling it, and then continue with a ranged request that
 * the service answers in full. Outcomes are recorded on the main queue in a shared record, which
 * the tests wait on before reading. Partial files are tracked as well: resume data keeps its file
 * alive, and other ends leave nothing behind.
 */
#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/base/Folders.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/net/DownloadTask.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"

using platform::DownloadTask;
using platform::Error;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::HttpSession;
using platform::HttpTask;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::RecordedRequest;

namespace {

// What one download reported. It is shared between the test and the callbacks, so a late callback
// still has somewhere to write, and it is filled on the main queue so that the test needs no lock
// to read it.
struct Finished {
  bool done = false;
  std::optional<std::string> content;  // read inside the completion: the file goes after it
  HttpResponse response;
  std::optional<Error> error;
  std::vector<HttpTask::Progress> progress;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// which then fails the comparison with the expected content.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Compares contents without printing megabytes of binary on a failure.
::testing::AssertionResult sameBytes(const std::optional<std::string>& actual,
                                     const std::string& expected) {
  // A missing file is told apart from an empty one, which would be reported as 0 bytes.
  if (!actual) return ::testing::AssertionFailure() << "no file";
  if (*actual == expected) return ::testing::AssertionSuccess();
  // When one content is a prefix of the other, the loop stops at the shorter length, so a file cut
  // at 150000 bytes reports its first difference at 150000.
  std::size_t at = 0;
  while (at < actual->size() && at < expected.size() && (*actual)[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual->size() << " bytes instead of " << expected.size()
                                       << ", first difference at " << at;
}

// Counts the files that downloads own by their name prefix, so other temporary files do not
// disturb the checks. With the error code, a folder that does not exist gives an empty listing and
// a count of 0 instead of an exception.
std::size_t temporaryDownloads() {
  std::size_t count = 0;
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::Folders::temporary(), ec)) {
    if (entry.path().filename().string().starts_with("download-")) ++count;
  }
  return count;
}

}  // namespace

// Gives each test its own home and fake service, with helpers that start a download, serve a file
// that stalls, and interrupt a download to obtain its resume data.
class DownloadTest : public ::testing::Test {
 protected:
  // Starts a download whose outcome lands in the returned record, on the main queue.
  std::shared_ptr<Finished> start(platform::DownloadTaskPtr& task, const HttpRequest& request,
                                  const std::optional<std::string>& resumeData = std::nullopt) {
    auto finished = std::make_shared<Finished>();
    auto completion = [finished](const std::optional<std::filesystem::path>& location,
                                 const HttpResponse& response, const std::optional<Error>& error) {
      std::optional<std::string> content;
      // The content has to be read here and not in the queued block, because the file may be gone
      // by the time the main queue gets to it.
      if (location) content = readFile(*location);
      platform::MainQueue::shared().async([finished, content, response, error] {
        finished->content = content;
        finished->response = response;
        finished->error = error;
        finished->done = true;
      });
    };
    // With resume data the request argument is ignored, which is why the tests pass an empty one:
    // the address comes from the data.
    task = resumeData ? HttpSession::shared()->downloadTaskWithResumeData(*resumeData, completion)
                      : HttpSession::shared()->downloadTask(request, completion);
    // Unreadable resume data makes no task. The record returned then never becomes done, so
    // callers check the task before they wait.
    if (!task) return finished;
    // Set before resume, so that the first report cannot be missed.
    task->setDownloadProgressHandler([finished](const HttpTask::Progress& progress) {
      platform::MainQueue::shared().async(
          [finished, progress] { finished->progress.push_back(progress); });
    });
    task->resume();
    return finished;
  }

  // A file whose first full answer stalls after `stallAfter` bytes; ranged answers run through.
  void serveStallingFile(const std::string& path, const std::string& content,
                         FakeService::FileOptions options, std::size_t stallAfter) {
    // The handler keeps its own copies, since it runs for requests that come long after this
    // function has returned.
    service.on("GET", path, [content, options, stallAfter](const RecordedRequest& request) {
      FakeAnswer answer = FakeService::fileAnswer(request, content, options);
      // The Range header tells a first attempt from a continued one. Without this test the
      // continued request would stall too and the download could not end.
      if (!request.header("Range")) {
        answer.mode = FakeAnswer::Mode::StallMidBody;
        answer.dropAfter = stallAfter;
      }
      return answer;
    });
  }

  // Downloads until `bytes` are on disk, then cancels for resume data.
  std::string interruptedDownload(const std::string& path, std::int64_t bytes,
                                  std::shared_ptr<Finished>* firstOutcome = nullptr) {
    platform::DownloadTaskPtr task;
    auto finished = start(task, HttpRequest(service.url(path)));
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and cannot
    // be used in a function that returns a string.
    EXPECT_TRUE(nettest::waitFor([&] { return task->totalBytesWritten() >= bytes; }));
    // Held by a shared pointer, since the callback may run after this function has given up
    // waiting. If no data comes, the empty string returned makes the caller's own check fail.
    auto resumeData = std::make_shared<std::optional<std::string>>();
    task->cancelByProducingResumeData(
        [resumeData](const std::optional<std::string>& data) { *resumeData = data; });
    EXPECT_TRUE(nettest::waitFor([&] { return finished->done; }));
    if (firstOutcome) *firstOutcome = finished;
    return resumeData->value_or("");
  }

  platform::testing::TestHome home;
  FakeService service;
};

TEST_F(DownloadTest, FileIsHandedOverWithProgressThenRemoved) {
  const std::string content = nettest::binaryContent(300000);
  service.serveFile("/audio/a.mp3", content, FakeService::FileOptions().withType("audio/mpeg"));
  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(service.url("/audio/a.mp3")));
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  EXPECT_FALSE(finished->error);
  EXPECT_EQ(finished->response.statusCode, 200);
  EXPECT_TRUE(sameBytes(finished->content, content));
  // An ASSERT, because taking the last element of an empty list below would be undefined.
  ASSERT_FALSE(finished->progress.empty());
  EXPECT_EQ(finished->progress.back().totalBytes, 300000);
  EXPECT_EQ(finished->progress.back().totalBytesExpected, 300000);
  // The file goes once the completion has returned.
  EXPECT_TRUE(nettest::waitFor([] { return temporaryDownloads() == 0; }, 2));
}

// A chunked answer carries no Content-Length, so the expected total has to be -1 and not 0 or the
// bytes received so far.
TEST_F(DownloadTest, UnknownLengthIsReportedAsUnknown) {
  service.on("GET", "/stream", FakeAnswer::chunked({"abc", "def"}));
  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(service.url("/stream")));
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  EXPECT_EQ(finished->content, "abcdef");
  ASSERT_FALSE(finished->progress.empty());
  EXPECT_EQ(finished->progress.back().totalBytesExpected, -1);
}

// The first attempt leaves 200000 of 1000000 bytes on disk and the second asks for the other
// 800000. Positions in a Range header count from 0, so with bytes 0 to 199999 present the first
// one missing is 200000.
TEST_F(DownloadTest, ResumeDataContinuesWithARangeRequest) {
  const std::string content = nettest::binaryContent(1000000);
  serveStallingFile("/video/v.mp4", content, FakeService::FileOptions().withETag("\"v1\""), 200000);
  std::shared_ptr<Finished> first;
  std::string resumeData = interruptedDownload("/video/v.mp4", 200000, &first);
  ASSERT_FALSE(resumeData.empty());
  ASSERT_TRUE(first->error);
  EXPECT_EQ(first->error->code(), Error::kCancelled);
  // The data reaches the caller on two ways, through the callback and inside the cancel error, and
  // both must carry the same text.
  EXPECT_EQ(first->error->resumeData(), resumeData);
  EXPECT_EQ(temporaryDownloads(), 1u);  // the partial file, kept for the resume data

  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(), resumeData);
  ASSERT_TRUE(task);
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  EXPECT_FALSE(finished->error);
  // 206 shows that the service sent a part, so the content compared next was joined from the two
  // attempts.
  EXPECT_EQ(finished->response.statusCode, 206);
  EXPECT_TRUE(sameBytes(finished->content, content));
  auto last = service.lastRequest();
  EXPECT_EQ(last->header("Range"), "bytes=200000-");
  // If-Range makes the server send the part only if the file still has this tag. Without it, the
  // tail of a changed file could be joined to the head of the old one.
  EXPECT_EQ(last->header("If-Range"), "\"v1\"");
  ASSERT_FALSE(finished->progress.empty());
  // Progress counts the bytes kept from the first attempt: the first report is already above
  // 200000 and the last is 1000000, not 800000.
  EXPECT_GT(finished->progress.front().totalBytes, 200000);
  EXPECT_EQ(finished->progress.back().totalBytes, 1000000);
  EXPECT_EQ(finished->progress.back().totalBytesExpected, 1000000);
  EXPECT_TRUE(nettest::waitFor([] { return temporaryDownloads() == 0; }, 2));
}

// Whether the server knows no ranges or the tag no longer matches, the answer to the ranged
// request is a 200 with the whole file. The task must then drop its partial bytes and write from
// the start.
TEST_F(DownloadTest, ResumeStartsOverWhereTheServerSendsTheWholeFile) {
  struct Case {
    std::string name;
    FakeService::FileOptions options;
  };
  const std::vector<Case> cases = {
      {"no ranges", FakeService::FileOptions().withoutRanges().withETag("\"v1\"")},
      {"changed file", FakeService::FileOptions().withETag("\"v2\"")}};
  const std::string content = nettest::binaryContent(800000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serveStallingFile("/f", content, FakeService::FileOptions().withETag("\"v1\""), 100000);
    std::string resumeData = interruptedDownload("/f", 100000);
    ASSERT_FALSE(resumeData.empty());
    // Replaces the stalling answer on the same path between the two attempts, so the resumed
    // request meets a server that has changed meanwhile.
    service.serveFile("/f", content, c.options);
    platform::DownloadTaskPtr task;
    auto finished = start(task, HttpRequest(), resumeData);
    ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
    EXPECT_EQ(finished->response.statusCode, 200);
    EXPECT_TRUE(sameBytes(finished->content, content));
    EXPECT_EQ(service.lastRequest()->header("Range"), "bytes=100000-");
    // 800000 and not 900000: the 100000 bytes kept from the first attempt are no longer counted
    // once the whole file is sent again.
    EXPECT_EQ(finished->progress.back().totalBytes, 800000);
  }
}

// The same task goes on after a suspend, without resume data in the test's hands, and the caller
// sees one completion with no error.
TEST_F(DownloadTest, SuspendClosesTheConnectionAndResumeContinues) {
  const std::string content = nettest::binaryContent(700000);
  serveStallingFile("/s", content, FakeService::FileOptions().withETag("\"s\""), 150000);
  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(service.url("/s")));
  ASSERT_TRUE(nettest::waitFor([&] { return task->totalBytesWritten() >= 150000; }));
  task->suspend();
  // Checked without waiting, so the state has to change before suspend returns.
  EXPECT_EQ(task->state(), HttpTask::State::Suspended);
  task->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  EXPECT_FALSE(finished->error);
  EXPECT_TRUE(sameBytes(finished->content, content));
  // One request for the stalled attempt and one for the rest. More would mean that the suspended
  // transfer was repeated instead of continued.
  EXPECT_EQ(service.requests().size(), 2u);
  EXPECT_EQ(service.lastRequest()->header("Range"), "bytes=150000-");
}

// A suspended task has no running transfer to stop, yet cancelling it must still end it and
// describe its partial file.
TEST_F(DownloadTest, CancelledSuspendedDownloadStillProducesResumeData) {
  const std::string content = nettest::binaryContent(400000);
  serveStallingFile("/p", content, FakeService::FileOptions(), 50000);
  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(service.url("/p")));
  ASSERT_TRUE(nettest::waitFor([&] { return task->totalBytesWritten() >= 50000; }));
  task->suspend();
  // The callback is left empty on purpose: the data has to be found in the error even when nobody
  // asked for it here.
  task->cancelByProducingResumeData({});
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  ASSERT_TRUE(finished->error);
  auto point = DownloadTask::ResumePoint::parse(finished->error->resumeData().value_or(""));
  ASSERT_TRUE(point);
  EXPECT_EQ(point->bytes, 50000);
  // The count in the data has to equal the size on disk. If it were larger the joined file would
  // have a gap, and if smaller some bytes would appear twice.
  EXPECT_EQ(std::filesystem::file_size(point->file), 50000u);
}

// Follows one partial file through its holders: the suspended task, then the resume data, then the
// new task made from that data. At each stage a clearing of the folder or a look at the registry
// shows who keeps it.
TEST_F(DownloadTest, ClearingTheTemporaryFolderKeepsTheFilesOfPausedDownloads) {
  auto& files = platform::TemporaryFiles::shared();
  const auto folder = platform::Folders::temporary();
  const std::string content = nettest::binaryContent(400000);
  serveStallingFile("/kept", content, FakeService::FileOptions().withETag("\"k\""), 60000);
  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(service.url("/kept")));
  ASSERT_TRUE(nettest::waitFor([&] { return task->totalBytesWritten() >= 60000; }));
  task->suspend();
  const auto partial = task->temporaryFile();
  EXPECT_TRUE(files.isInUse(partial));
  { std::ofstream(folder / "left-over.tmp") << "old"; }
  // Exactly one file goes, the left-over. A count of 2 would mean that the paused download had
  // lost its bytes.
  EXPECT_EQ(files.removeItemsNotInUse(folder), 1u);
  EXPECT_TRUE(std::filesystem::exists(partial)) << "paused: its file stays";
  EXPECT_FALSE(std::filesystem::exists(folder / "left-over.tmp"));

  // Cancelled for resume data: the data holds the file after the task is gone.
  auto resumeData = std::make_shared<std::optional<std::string>>();
  task->cancelByProducingResumeData(
      [resumeData](const std::optional<std::string>& data) { *resumeData = data; });
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  ASSERT_TRUE(*resumeData);
  // With the last handle in the test dropped, the file can no longer be protected by this pointer,
  // so what follows tests the hold made for the resume data.
  task = nullptr;
  EXPECT_TRUE(files.isInUse(partial));
  files.removeItemsNotInUse(folder);
  EXPECT_TRUE(std::filesystem::exists(partial));

  // A new task takes the file over; once it has ended nothing of it is in use or left.
  finished = start(task, HttpRequest(), **resumeData);
  ASSERT_TRUE(task);
  // The registry answers differently for the two paths, so the continued download must work under
  // another name than the old partial file.
  const auto continued = task->temporaryFile();
  EXPECT_FALSE(files.isInUse(partial));
  EXPECT_TRUE(files.isInUse(continued));
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  EXPECT_TRUE(sameBytes(finished->content, content));
  // Polled, because the file is let go after the completion has been recorded and not before.
  EXPECT_TRUE(nettest::waitFor([&] { return !files.isInUse(continued); }, 2));
  EXPECT_TRUE(nettest::waitFor([] { return temporaryDownloads() == 0; }, 2));
}

// Resume data that was stored by the caller and read back later must be registered again before
// the folder is cleared, or the clearing would remove the file it describes.
TEST_F(DownloadTest, StoredResumeDataHoldsItsFileAfterARestart) {
  auto& files = platform::TemporaryFiles::shared();
  const std::string content = nettest::binaryContent(300000);
  serveStallingFile("/later", content, FakeService::FileOptions(), 40000);
  std::string resumeData = interruptedDownload("/later", 40000);
  auto point = DownloadTask::ResumePoint::parse(resumeData);
  ASSERT_TRUE(point);
  // As after a restart: the registry knows nothing until the store hands the data back.
  files.release(point->file);
  EXPECT_FALSE(files.isInUse(point->file));
  DownloadTask::holdFileOfResumeData(resumeData);
  EXPECT_TRUE(files.isInUse(point->file));
  files.removeItemsNotInUse(platform::Folders::temporary());
  EXPECT_TRUE(std::filesystem::exists(point->file));
  // Text that cannot be read must be passed over quietly; an exception here would fail the test.
  DownloadTask::holdFileOfResumeData("not resume data");
  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(), resumeData);
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  // The hold made by hand above must not outlive the download that used the file.
  EXPECT_FALSE(files.isInUse(point->file));
}

// Covers a lost connection, a timeout and a plain cancel. None of them may leave a partial file or
// offer resume data, unlike a cancel that asks for it.
TEST_F(DownloadTest, FailuresAndPlainCancelsLeaveNoFile) {
  service.on("GET", "/cut", FakeAnswer::droppedMidBody(std::string(90000, 'c'), 30000));
  service.on("GET", "/silent", FakeAnswer::noAnswer());
  service.on("GET", "/stall", FakeAnswer::stalledMidBody(std::string(90000, 's'), 30000));
  struct Case {
    std::string path;
    long code;
    double timeout;
    bool cancel;
  };
  // The short timeout of 0.3 makes the silent case end quickly. The others get 30, so that a
  // timeout does not come before the error they are meant to show.
  const std::vector<Case> cases = {{"/cut", Error::kNetworkConnectionLost, 30, false},
                                   {"/silent", Error::kTimedOut, 0.3, false},
                                   {"/stall", Error::kCancelled, 30, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpRequest request(service.url(c.path));
    request.timeoutInterval = c.timeout;
    platform::DownloadTaskPtr task;
    auto finished = start(task, request);
    if (c.cancel) {
      // Waits for the bytes sent before the stall, so that there is a partial file for the cancel
      // to remove.
      ASSERT_TRUE(nettest::waitFor([&] { return task->totalBytesWritten() >= 30000; }));
      task->cancel();
    }
    ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
    ASSERT_TRUE(finished->error);
    EXPECT_EQ(finished->error->code(), c.code);
    EXPECT_FALSE(finished->error->resumeData());
    // The cut and stalled answers had already begun, but a failed download must not show their
    // status as if it were a complete answer.
    EXPECT_EQ(finished->response.statusCode, 0);
    // Checked at once and not polled: on failure the file is already gone when the outcome
    // arrives, whereas a successful download removes it after the completion.
    EXPECT_EQ(temporaryDownloads(), 0u);
    // A count of 1 leaves just the pointer in this test, so neither the session nor a callback
    // still holds the ended task.
    EXPECT_TRUE(nettest::waitFor([&] { return task.use_count() == 1; }, 2));
  }
}

// The second text is valid JSON but names no file, which is as useless for continuing as text that
// cannot be parsed.
TEST_F(DownloadTest, UnreadableResumeDataMakesNoTask) {
  EXPECT_FALSE(HttpSession::shared()->downloadTaskWithResumeData("not resume data"));
  EXPECT_FALSE(HttpSession::shared()->downloadTaskWithResumeData(R"({"url":"http://x/"})"));
}

// The data still says 100000 bytes, but with the file gone there is nothing to append to. The task
// has to ask for the whole file, without a Range header, instead of failing or leaving a gap at
// the front.
TEST_F(DownloadTest, ResumeDataWhoseFileIsGoneStartsOver) {
  const std::string content = nettest::binaryContent(500000);
  serveStallingFile("/g", content, FakeService::FileOptions().withETag("\"g\""), 100000);
  std::string resumeData = interruptedDownload("/g", 100000);
  std::filesystem::remove(DownloadTask::ResumePoint::parse(resumeData)->file);
  service.serveFile("/g", content, FakeService::FileOptions().withETag("\"g\""));
  platform::DownloadTaskPtr task;
  auto finished = start(task, HttpRequest(), resumeData);
  ASSERT_TRUE(nettest::waitFor([&] { return finished->done; }));
  EXPECT_TRUE(sameBytes(finished->content, content));
  EXPECT_FALSE(service.lastRequest()->header("Range"));
}
