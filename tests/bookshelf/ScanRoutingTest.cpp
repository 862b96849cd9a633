/*
 * Checks where the scanner screen goes with the codes the camera hands it. The tests open the
 * scanner in a fixture, deliver metadata objects to it and look at what came of them: a lookup at
 * the service, a course page, a dialog or no change. Several go on from there, answer the dialog
 * or go back, and check that the scanner takes codes again. One state runs through them: a
 * recognised code stops the capture session and keeps later lists out until the scanner appears
 * again. The last test replaces the hand-made objects with a picture in front of the camera.
 */
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQScanBookResultViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "foundation/YQScreenMakers.h"
#include "platform/base/MainQueue.h"
#include "platform/media/CaptureDevice.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Pasteboard.h"

using nlohmann::json;
using platform::MetadataObjectType;

namespace {

// What a delivered code led to: "scan KEY", "course ID", "alert MESSAGE" or "nothing".
std::string outcomeOf(ScanFixture& f,
                      const std::shared_ptr<YQDiscoverScanViewController>& scanner) {
  // The dialog is asked for first because it lies over the scanner, whose own state would
  // otherwise be reported in its place.
  if (auto alert = f.driver.visibleAlert()) return "alert " + alert->message().value_or("");
  if (auto course = std::dynamic_pointer_cast<YQClassroomCoursePageViewController>(
          f.driver.visibleScreen())) {
    return "course " + course->courseId() + " form " + std::to_string(course->form()) +
           (course->isPresented ? " presented" : "");
  }
  auto scans = f.scans();
  if (!scans.empty()) return "scan " + scans.back();
  // No row of the table expects "stopped". It marks a scanner that gave up scanning without a
  // visible result, which would otherwise pass for "nothing".
  return scanner->captureSession()->isRunning() ? "nothing" : "stopped";
}

TEST(ScanRoutingTest, SortsTheFirstCodeOfEachListInOrder) {
  struct Case {
    std::vector<platform::MetadataObject> codes;
    std::string outcome;
  };
  // The rows also settle what wins when several rules could apply. With isbn=978&channel_id=5 the
  // channel is taken although the ISBN stands first. The path /syw/channel/7 gives channel 7, but
  // with ?from=a behind it the address is treated as an ordinary link and asked about. A course
  // link needs both the preview path and a course_id, or it ends in the same question. Text that
  // is no link is shown in the dialog as it is.
  const std::vector<Case> cases = {
      {{code(MetadataObjectType::EAN13, "9787535342690")}, "scan isbn=9787535342690"},
      {{code(MetadataObjectType::EAN8, "96385074")}, "scan isbn=96385074"},
      {{code(MetadataObjectType::Code39, "SYW39")}, "scan isbn=SYW39"},
      {{code(MetadataObjectType::Code39Mod43, "AB12")}, "scan isbn=AB12"},
      {{code(MetadataObjectType::Code93, "C93")}, "scan isbn=C93"},
      {{code(MetadataObjectType::Code128, "SYW-1")}, "scan isbn=SYW-1"},
      // A bar code without a value is no result: scanning goes on.
      {{code(MetadataObjectType::EAN13, "")}, "nothing"},
      {{code(MetadataObjectType::QRCode, "https://www.syw.example/books?channel_id=12")},
       "scan channel_id=12"},
      {{code(MetadataObjectType::QRCode, "https://www.sywbooks.example/b?isbn=978")},
       "scan isbn=978"},
      {{code(MetadataObjectType::QRCode, "https://www.syw.example/b?isbn=978&channel_id=5")},
       "scan channel_id=5"},
      {{code(MetadataObjectType::QRCode, "https://www.syw.example/syw/channel/7")},
       "scan channel_id=7"},
      {{code(MetadataObjectType::QRCode, "https://www.syw.example/syw/channel/7?from=a")},
       "alert 是否跳转到https://www.syw.example/syw/channel/7?from=a?"},
      {{code(MetadataObjectType::QRCode, "https://www.syw.example/books?from=a")},
       "alert 是否跳转到https://www.syw.example/books?from=a?"},
      // The hosts are compared exactly.
      {{code(MetadataObjectType::QRCode, "https://WWW.syw.example/books?channel_id=12")},
       "alert 是否跳转到https://WWW.syw.example/books?channel_id=12?"},
      {{code(MetadataObjectType::QRCode, "syw://yw/course/preview?course_id=42")},
       "course 42 form 3 presented"},
      {{code(MetadataObjectType::QRCode, "syw://yw/course/preview")},
       "alert 是否跳转到syw://yw/course/preview?"},
      {{code(MetadataObjectType::QRCode, "syw://yw/course/other?course_id=42")},
       "alert 是否跳转到syw://yw/course/other?course_id=42?"},
      {{code(MetadataObjectType::QRCode, "https://example.org/page")},
       "alert 是否跳转到https://example.org/page?"},
      {{code(MetadataObjectType::QRCode, "hello world")},
       "alert 已识别此二维码内容为:\nhello world"},
      // Only the first code of a list counts.
      {{code(MetadataObjectType::QRCode, "plain"), code(MetadataObjectType::EAN13, "978")},
       "alert 已识别此二维码内容为:\nplain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codes.front().stringValue);
    ScanFixture f;
    auto scanner = f.openScanner();
    // Without this check a scanner that never started would look like one stopped by its code.
    ASSERT_TRUE(scanner->captureSession()->isRunning());
    f.deliver(scanner, c.codes);
    EXPECT_EQ(outcomeOf(f, scanner), c.outcome);
    // Every recognised code and every dialog stops scanning; a code without a value does not.
    EXPECT_EQ(scanner->captureSession()->isRunning(), c.outcome == "nothing");
  }
}

// The detail screen needs three things together: exactly one item, is_added equal to "1" and no
// group. The rows expecting false break one of them at a time, so a dropped condition shows up in
// its own row.
TEST(ScanRoutingTest, AnIsbnOfOneAddedSingleBookOpensItsDetailAnythingElseTheResultScreen) {
  struct Case {
    json items;
    bool detail;
  };
  const std::vector<Case> cases = {
      {json::array({scanBook(1, {{"is_added", "1"}})}), true},
      {json::array({scanBook(1, {{"is_added", "0"}})}), false},
      {json::array({scanBook(1, {{"is_added", "1"}, {"is_group", 1}})}), false},
      {json::array({scanBook(1, {{"is_added", "1"}}), scanBook(2, {{"is_added", "1"}})}), false},
      {json::array(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.dump());
    ScanFixture f;
    f.answerScan("isbn=978", c.items);
    auto scanner = f.openScanner();
    f.deliver(scanner, {code(MetadataObjectType::EAN13, "978")});
    auto shown = f.driver.visibleScreen();
    if (c.detail) {
      auto detail = std::dynamic_pointer_cast<YQBookshelfDetailViewController>(shown);
      ASSERT_TRUE(detail);
      EXPECT_EQ(detail->book()->goods_id, "1");
    } else {
      auto result = std::dynamic_pointer_cast<YQScanBookResultViewController>(shown);
      ASSERT_TRUE(result);
      // Type 0 goes with an ISBN and type 1, in the next test, with a channel. resultId is the
      // bare value without its "isbn=" prefix.
      EXPECT_EQ(result->scanType, 0);
      EXPECT_EQ(result->resultId, "978");
      EXPECT_EQ(result->books.size(), c.items.size());
    }
  }
}

// The single added book that would open its detail for an ISBN is used here for a channel, to show
// that the kind of code counts as well as the items.
TEST(ScanRoutingTest, AChannelAlwaysGivesTheResultScreenAndAFailedLookupItsEmptyState) {
  ScanFixture f;
  f.answerScan("channel_id=4", json::array({scanBook(1, {{"is_added", "1"}})}));
  // The first 500 is the scanned number, the last one the HTTP status of the answer.
  f.answerScan("isbn=500", json::array(), 500);
  auto scanner = f.openScanner();
  f.deliver(scanner, {code(MetadataObjectType::QRCode, "https://www.syw.example/b?channel_id=4")});
  auto result = std::dynamic_pointer_cast<YQScanBookResultViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->scanType, 1);
  EXPECT_EQ(result->resultId, "4");
  EXPECT_EQ(result->books.size(), 1u);

  // Back on the scanner it is armed again; a failed lookup lands on the empty result.
  ASSERT_TRUE(f.driver.goBack());
  f.driver.advance(0.5);
  f.settle();
  // A cleared flag and a running session together mean armed; the ISBN delivered next shows that a
  // code is really taken.
  EXPECT_FALSE(scanner->isLastResut());
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  f.deliver(scanner, {code(MetadataObjectType::EAN13, "500")});
  result = std::dynamic_pointer_cast<YQScanBookResultViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->books.empty());
  EXPECT_TRUE(f.driver.findText("未找到该书，暂时无法添加"));
  EXPECT_EQ(f.scans(), (std::vector<std::string>{"channel_id=4", "isbn=500"}));
}

// The course page sits in a navigation controller of its own, and that controller is what the
// scanner presents. The dismissal therefore goes through it, and afterwards the scanner must take
// a new code without having been opened anew.
TEST(ScanRoutingTest, TheCoursePageIsPresentedAndItsDismissalRearmsTheScanner) {
  ScanFixture f;
  auto scanner = f.openScanner();
  f.deliver(scanner, {code(MetadataObjectType::QRCode, "syw://yw/course/preview?course_id=42")});
  f.driver.advance(0.5);
  auto course =
      std::dynamic_pointer_cast<YQClassroomCoursePageViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(course);
  ASSERT_TRUE(course->navigationController());
  EXPECT_EQ(scanner->presentedViewController(), course->navigationController());
  course->navigationController()->dismiss(false);
  f.settle();
  EXPECT_EQ(f.driver.visibleScreen(), scanner);
  EXPECT_FALSE(scanner->isLastResut());
  f.deliver(scanner, {code(MetadataObjectType::EAN13, "978")});
  EXPECT_EQ(f.scans(), (std::vector<std::string>{"isbn=978"}));
}

TEST(ScanRoutingTest, TheLinkDialogOpensTheWebPageOrLeavesTheScanner) {
  ScanFixture f;
  std::vector<std::string> opened;
  // The web page is made through a replaceable maker. This one records its arguments, with
  // "(none)" for a title that was not given, and returns a plain screen that can be recognised by
  // its title.
  YQScreenMakers::webPage() = [&opened](const std::optional<std::string>& url,
                                        const std::optional<std::string>& title) {
    opened.push_back(url.value_or("") + "|" + title.value_or("(none)"));
    auto page = std::make_shared<platform::ViewController>();
    page->setTitle("web");
    return page;
  };
  auto scanner = f.openScanner();
  f.deliver(scanner, {code(MetadataObjectType::QRCode, "https://example.org/p?q=1")});
  auto alert = f.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  ASSERT_TRUE(f.driver.answerAlert("跳转"));
  f.settle();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/p?q=1|(none)"}));
  EXPECT_EQ(f.driver.visibleScreen()->title(), "web");
  // Coming back re-arms the scanner.
  ASSERT_TRUE(f.driver.goBack());
  f.driver.advance(0.5);
  f.settle();
  EXPECT_EQ(f.driver.visibleScreen(), scanner);
  EXPECT_FALSE(scanner->isLastResut());

  f.deliver(scanner, {code(MetadataObjectType::QRCode, "https://example.org/other")});
  ASSERT_TRUE(f.driver.answerAlert("取消"));
  f.settle();
  EXPECT_EQ(f.driver.visibleScreen(), f.root);
  // The maker outlives the test while its lambda refers to the local vector, so it is cleared
  // before the vector goes.
  YQScreenMakers::webPage() = nullptr;
}

TEST(ScanRoutingTest, CopyingPutsTheExactTextOnThePasteboardAndLeavesAfterTheMessage) {
  ScanFixture f;
  auto scanner = f.openScanner();
  const std::string text = "Read with me: 第 3 页 & more";
  f.deliver(scanner, {code(MetadataObjectType::QRCode, text)});
  ASSERT_TRUE(f.driver.answerAlert("复制内容"));
  f.settle();
  EXPECT_EQ(platform::Pasteboard::general().string(), text);
  EXPECT_EQ(f.driver.messages().texts(), (std::vector<std::string>{"已成功复制"}));
  // The scanner stays up at first; two seconds, more than the message needs, then bring back the
  // root screen.
  EXPECT_EQ(f.driver.visibleScreen(), scanner);
  // The message stays 1.5 s, then fades.
  f.driver.advance(2);
  f.settle();
  EXPECT_EQ(f.driver.visibleScreen(), f.root);
}

TEST(ScanRoutingTest, ListsQueuedBeforeScanningStoppedLeadToOneOutcome) {
  ScanFixture f;
  auto scanner = f.openScanner();
  // Three reads of the same code reach the main queue before it acts on the first.
  for (int i = 0; i < 3; ++i) {
    // The last argument false keeps deliver from settling, so the lists pile up as they do when
    // the capture thread is faster than the main one.
    f.deliver(scanner, {code(MetadataObjectType::EAN13, "978")}, false);
  }
  f.settle();
  EXPECT_EQ(f.scans(), (std::vector<std::string>{"isbn=978"}));

  // Two different texts show that the first list wins, and not merely that equal codes are merged.
  ScanFixture g;
  auto other = g.openScanner();
  g.deliver(other, {code(MetadataObjectType::QRCode, "one")}, false);
  g.deliver(other, {code(MetadataObjectType::QRCode, "two")}, false);
  g.settle();
  auto alert = g.driver.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "已识别此二维码内容为:\none");
  ASSERT_TRUE(g.driver.answerAlert("取消"));
  g.settle();
  // A dialog for "two" held back behind the first would come up now.
  EXPECT_FALSE(g.driver.visibleAlert());
}

TEST(ScanRoutingTest, CodesThatArriveAfterTheScannerIsGoneDoNothing) {
  ScanFixture f;
  auto scanner = f.openScanner();
  // The list is queued but not handled yet. Popping drops the navigation's hold on the scanner and
  // reset() the test's, so an expired pointer after settling shows that the queued work does not
  // keep the scanner alive.
  f.deliver(scanner, {code(MetadataObjectType::EAN13, "978")}, false);
  std::weak_ptr<YQDiscoverScanViewController> weak = scanner;
  f.nav->popViewController(false);
  scanner.reset();
  f.settle();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(f.scans().empty());
  EXPECT_EQ(f.driver.visibleScreen(), f.root);
}

TEST(ScanRoutingTest, ThePageViewIsCountedPerAppearance) {
  ScanFixture f;
  auto scanner = f.openScanner();
  f.nav->popViewController(false);
  f.settle();
  const auto& events = f.statistics->events();
  EXPECT_NE(std::find(events.begin(), events.end(), "begin qrcode.scan"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "end qrcode.scan"), events.end());
}

// The camera reads printed codes from real pixels and the scanner routes them.
TEST(ScanRoutingTest, PrintedCodesInFrontOfTheCameraAreReadAndRouted) {
  ScanFixture f;
  f.answerScan("isbn=9787535342690", json::array({scanBook(1, {{"is_added", "1"}})}));
  const auto picture = f.home.path() / "isbn.png";
  // The code spans x 60 to 540 of the 600 wide picture, leaving 60 blank at both sides, and y 300
  // to 500 of its 800.
  platform::testing::MediaFixtures::writeCodePicture(picture, 600, 800, "EAN-13", "9787535342690",
                                                     {60, 300, 480, 200});
  ASSERT_TRUE(
      platform::testing::MediaControls::setCameraScene(platform::DevicePosition::Back, picture));
  auto scanner = f.openScanner();
  // Frames come on the clock and are read on the capture thread; the whole picture is read
  // until the window narrows the reading 0.5 s after the start.
  for (int i = 0; i < 8 && f.scans().empty(); ++i) {
    f.driver.advance(0.05);
    platform::MainQueue::shared().runUntil([&] { return !f.scans().empty(); }, 2);
    f.settle();
  }
  EXPECT_EQ(f.scans(), (std::vector<std::string>{"isbn=9787535342690"}));
  auto detail =
      std::dynamic_pointer_cast<YQBookshelfDetailViewController>(f.driver.visibleScreen());
  ASSERT_TRUE(detail);
  EXPECT_FALSE(scanner->captureSession()->isRunning());
}

}  // namespace
