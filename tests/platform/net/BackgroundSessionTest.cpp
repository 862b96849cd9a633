/*
 * Exercises background download sessions against a fake service: how many connections a host gets,
 * what suspending a task frees, and what carries over when a later session takes the same
 * identifier. abandonForRestart plays the end of a process, after which a new session picks up
 * from the journal in the caches folder. A recording delegate collects the events, which arrive on
 * a thread other than the test's, so the tests poll with waitFor before they check. The fixture
 * keeps the sessions it makes and cancels them at the end, since an identifier allows one live
 * session at a time.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "NetTestSupport.h"
#include "platform/base/Folders.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/TestHome.h"

using platform::DownloadTask;
using platform::Error;
using platform::HttpRequest;
using platform::HttpSession;
using platform::SessionConfiguration;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::RecordedRequest;

namespace {
// Also names the journal file, so sessions made with it under one home folder share one journal.
const std::string kIdentifier = "com.syw.downloadSession";

SessionConfiguration downloadConfiguration() {
  auto configuration = SessionConfiguration::backgroundConfiguration(kIdentifier);
  // The first test measures this limit at the service, and the second relies on it to keep a third
  // download waiting unless a slot is freed.
  configuration.httpMaximumConnectionsPerHost = 2;
  configuration.discretionary = true;
  return configuration;
}
}  // namespace

class BackgroundSessionTest : public ::testing::Test {
 protected:
  // A destructor's body runs before the members are destroyed, so the sessions are cancelled while
  // the service and the home folder still exist. Abandoned sessions are in the list too and are
  // cancelled like the others.
  ~BackgroundSessionTest() override {
    for (auto& session : sessions) session->invalidateAndCancel();
  }
  // Throws std::logic_error while another session with this identifier is live, so the restart
  // tests abandon the old one before they call it again.
  platform::HttpSessionPtr makeSession(
      const std::shared_ptr<nettest::RecordingDelegate>& delegate) {
    sessions.push_back(HttpSession::make(downloadConfiguration(), delegate));
    return sessions.back();
  }

  platform::testing::TestHome home;
  FakeService service;
  std::vector<platform::HttpSessionPtr> sessions;
};

TEST_F(BackgroundSessionTest, TwoConnectionsPerHostAndEveryEventOnTheSessionQueue) {
  service.on("GET", "/media/(\\d+)\\.mp3", [](const RecordedRequest& request) {
    // The delay lets requests overlap. Answered at once, five downloads might never run two at a
    // time, and the measured maximum would prove nothing.
    return FakeAnswer::text("audio of " + request.path, 200, "audio/mpeg").after(0.1);
  });
  auto delegate = std::make_shared<nettest::RecordingDelegate>();
  auto session = makeSession(delegate);
  std::set<unsigned long> identifiers;
  for (int i = 0; i < 5; ++i) {
    auto task =
        session->downloadTask(HttpRequest(service.url("/media/" + std::to_string(i) + ".mp3")));
    identifiers.insert(task->taskIdentifier());
    task->resume();
  }
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("complete") == 5; }));

  EXPECT_EQ(identifiers.size(), 5u);
  // Exactly two: one would mean the downloads ran in turn, three that the limit was passed.
  EXPECT_EQ(service.maxConcurrentRequests(), 2);
  for (const auto& event : delegate->eventsOf("complete")) {
    // The message after << is evaluated when the check fails, that is, when there is an error to
    // dereference.
    EXPECT_FALSE(event.error) << event.error->text();
  }
  auto finished = delegate->eventsOf("finished");
  ASSERT_EQ(finished.size(), 5u);
  std::set<std::string> contents;
  for (const auto& event : finished) contents.insert(event.data);
  EXPECT_EQ(contents.count("audio of /media/3.mp3"), 1u);
  for (const auto& event : delegate->eventsOf("complete")) {
    EXPECT_FALSE(event.error) << event.error->text();
  }
  // One serial queue of the session's own, not the main thread.
  auto events = delegate->events();
  for (const auto& event : events) {
    EXPECT_EQ(event.thread, events.front().thread);
    EXPECT_NE(event.thread, std::this_thread::get_id());
  }
  // Each task: progress, then its file, then its end.
  for (unsigned long id : identifiers) {
    std::vector<std::string> kinds;
    for (const auto& event : events) {
      // Repeats of a kind collapse into one entry, because the number of progress events depends
      // on how the bytes arrive: written, written, finished, complete becomes three kinds.
      if (event.task == id && (kinds.empty() || kinds.back() != event.kind)) {
        kinds.push_back(event.kind);
      }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"written", "finished", "complete"}));
  }
}

TEST_F(BackgroundSessionTest, SuspendedDownloadsHoldNoSlot) {
  const std::string content = nettest::binaryContent(300000);
  service.on("GET", "/big/(\\d+)", [content](const RecordedRequest& request) {
    auto answer = FakeService::fileAnswer(request, content, FakeService::FileOptions());
    // A first request gets 1000 bytes and then nothing more, so the download stays open and holds
    // its slot. The resumed one asks with a Range header and is served to the end.
    if (!request.header("Range")) {
      answer.mode = FakeAnswer::Mode::StallMidBody;
      answer.dropAfter = 1000;
    }
    return answer;
  });
  auto delegate = std::make_shared<nettest::RecordingDelegate>();
  auto session = makeSession(delegate);
  std::vector<platform::DownloadTaskPtr> tasks;
  for (int i = 0; i < 3; ++i) {
    tasks.push_back(session->downloadTask(HttpRequest(service.url("/big/" + std::to_string(i)))));
  }
  // Two start; each is paused in turn as the next one starts, as the offline list does.
  tasks[0]->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return tasks[0]->totalBytesWritten() >= 1000; }));
  tasks[0]->suspend();
  tasks[1]->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return tasks[1]->totalBytesWritten() >= 1000; }));
  tasks[1]->suspend();
  tasks[2]->resume();
  // With two slots, this third task receives bytes only if the suspended ones gave theirs up;
  // otherwise the wait runs out.
  ASSERT_TRUE(nettest::waitFor([&] { return tasks[2]->totalBytesWritten() >= 1000; }));
  // tasks[2] is still stalled in one slot, which leaves the other free for this task to finish in.
  tasks[0]->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return delegate->count("finished") == 1; }));
  EXPECT_EQ(delegate->eventsOf("finished").at(0).task, tasks[0]->taskIdentifier());
  // Compared inside EXPECT_TRUE, so a failure does not print 300000 bytes.
  EXPECT_TRUE(delegate->eventsOf("finished").at(0).data == content);
}

TEST_F(BackgroundSessionTest, OneLiveSessionPerIdentifier) {
  auto delegate = std::make_shared<nettest::RecordingDelegate>();
  auto session = makeSession(delegate);
  // The fixture still holds the first session, so its identifier is taken; another identifier is
  // no conflict.
  EXPECT_THROW(HttpSession::make(downloadConfiguration(), delegate), std::logic_error);
  EXPECT_NO_THROW(HttpSession::make(SessionConfiguration::backgroundConfiguration("other")));
}

TEST_F(BackgroundSessionTest, TheJournalIsNotRewrittenForEveryTask) {
  auto first = makeSession(std::make_shared<nettest::RecordingDelegate>());
  auto task = first->downloadTask(HttpRequest(service.url("/a.mp4")));
  const auto journal = platform::Folders::caches() / "net-sessions" / (kIdentifier + ".json");
  ASSERT_TRUE(std::filesystem::exists(journal));
  // With the file gone, a write caused by any of the next twenty tasks would bring it back, so its
  // absence afterwards shows that none took place.
  std::filesystem::remove(journal);
  std::vector<platform::DownloadTaskPtr> more;
  for (int i = 0; i < 20; ++i) {
    more.push_back(first->downloadTask(HttpRequest(service.url("/b.mp4"))));
  }
  EXPECT_FALSE(std::filesystem::exists(journal));
  // Enough tasks to need the next block: the next process still starts above every one.
  for (int i = 0; i < 80; ++i) {
    more.push_back(first->downloadTask(HttpRequest(service.url("/c.mp4"))));
  }
  first->abandonForRestart();
  auto second = makeSession(std::make_shared<nettest::RecordingDelegate>());
  auto next = second->downloadTask(HttpRequest(service.url("/d.mp4")));
  // Greater, not the very next: numbers left over in a reserved block may be skipped.
  EXPECT_GT(next->taskIdentifier(), more.back()->taskIdentifier());
}

TEST_F(BackgroundSessionTest, NextProcessHearsOfDownloadsTheLastOneLeft) {
  const std::string content = nettest::binaryContent(500000);
  service.on("GET", "/video/v.mp4", [content](const RecordedRequest& request) {
    auto answer =
        FakeService::fileAnswer(request, content, FakeService::FileOptions().withETag("\"e\""));
    if (!request.header("Range")) {
      answer.mode = FakeAnswer::Mode::StallMidBody;
      answer.dropAfter = 120000;
    }
    return answer;
  });
  auto before = std::make_shared<nettest::RecordingDelegate>();
  auto first = makeSession(before);
  // Never resumed: it uses up an identifier but must not be reported later, where a single ending
  // is expected.
  auto unstarted = first->downloadTask(HttpRequest(service.url("/video/never.mp4")));
  auto task = first->downloadTask(HttpRequest(service.url("/video/v.mp4")));
  task->resume();
  ASSERT_TRUE(nettest::waitFor([&] { return task->totalBytesWritten() >= 120000; }));
  const unsigned long leftId = task->taskIdentifier();
  first->abandonForRestart();
  // The old delegate hears nothing of the abandoned download; its ending is kept for the next
  // session.
  EXPECT_EQ(before->count("complete"), 0u);

  auto after = std::make_shared<nettest::RecordingDelegate>();
  auto second = makeSession(after);
  // This event closes the report on the earlier process's downloads, so the list of endings is
  // complete once it has come.
  ASSERT_TRUE(nettest::waitFor([&] { return after->count("events-finished") == 1; }));
  auto ends = after->eventsOf("complete");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].task, leftId);
  ASSERT_TRUE(ends[0].error);
  // A download cut off with its process is reported as cancelled, with resume data that holds on
  // to what had arrived.
  EXPECT_EQ(ends[0].error->code(), Error::kCancelled);
  auto resumeData = ends[0].error->resumeData();
  ASSERT_TRUE(resumeData);
  EXPECT_EQ(after->events().back().kind, "events-finished");

  // Identifiers go on after the earlier process's, and the resume data finishes the file.
  auto resumed = second->downloadTaskWithResumeData(*resumeData);
  ASSERT_TRUE(resumed);
  EXPECT_GT(resumed->taskIdentifier(), unstarted->taskIdentifier());
  resumed->resume();
  // The cancellation reported above was the first ending, so the resumed download makes the
  // second.
  ASSERT_TRUE(nettest::waitFor([&] { return after->count("complete") == 2; }));
  EXPECT_TRUE(after->eventsOf("finished").at(0).data == content);
  // Byte positions count from 0: with 120000 bytes kept, the next one wanted is number 120000.
  EXPECT_EQ(service.lastRequest()->header("Range"), "bytes=120000-");

  // Reported once: a third process hears nothing more.
  second->abandonForRestart();
  auto third = std::make_shared<nettest::RecordingDelegate>();
  makeSession(third);
  service.on("GET", "/flush", FakeAnswer::empty(204));
  // There is no event to wait for, so a round trip to the service gives a stray one time to
  // arrive. Not even events-finished comes when nothing was left to report.
  nettest::load(HttpRequest(service.url("/flush")));
  EXPECT_EQ(third->events().size(), 0u);
}
