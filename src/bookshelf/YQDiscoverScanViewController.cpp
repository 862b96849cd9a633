/*
 * Turns the first code of a scan into one outcome: a book lookup, the course page, or a dialog.
 * Codes arrive from the capture callback, hop to the main queue, and are sorted into scanResult_
 * and scanType_, which the display methods read. Lookups go through scanViewModel_, whose books
 * observer picks the next screen. isLastResut_ is the shared latch: it is set once an outcome is
 * chosen and cleared when the view appears again, so later lists are ignored meanwhile.
 */
#include "bookshelf/YQDiscoverScanViewController.h"

#include <algorithm>

#include "bookshelf/YQBookshelfDetailViewController.h"
#include "bookshelf/YQScanBookResultViewController.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/net/URL.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"

using platform::MetadataObjectType;

namespace {
// The cast is unchecked, so pass only weak pointers taken from a scanner. Gives null once the
// scanner is gone, which callers test before use.
std::shared_ptr<YQDiscoverScanViewController> lockScanner(
    const std::weak_ptr<platform::ViewController>& weak) {
  return std::static_pointer_cast<YQDiscoverScanViewController>(weak.lock());
}

bool isBarCode(MetadataObjectType type) {
  static const MetadataObjectType barCodes[] = {
      MetadataObjectType::EAN13,       MetadataObjectType::EAN8,   MetadataObjectType::Code39,
      MetadataObjectType::Code39Mod43, MetadataObjectType::Code93, MetadataObjectType::Code128};
  return std::find(std::begin(barCodes), std::end(barCodes), type) != std::end(barCodes);
}

// No dictionary and a missing key both give nullopt, while an empty value stored under the key
// counts as found.
std::optional<std::string> valueOf(const std::optional<std::map<std::string, std::string>>& params,
                                   const std::string& key) {
  if (!params) return std::nullopt;
  auto found = params->find(key);
  if (found == params->end()) return std::nullopt;
  return found->second;
}
}  // namespace

// Anything but an array in the configuration gives an empty list, and then no link matches by
// host. Entries that are not strings are skipped.
std::vector<std::string> YQDiscoverScanViewController::qrHosts() {
  std::vector<std::string> hosts;
  const auto value = platform::Config::shared().value(kQRHostsKey);
  if (!value.is_array()) return hosts;
  for (const auto& host : value) {
    if (host.is_string()) hosts.push_back(host.get<std::string>());
  }
  return hosts;
}

YQDiscoverScanViewController::YQDiscoverScanViewController() = default;

void YQDiscoverScanViewController::viewDidLoad() {
  YQScanQRViewController::viewDidLoad();
  scanViewModel_ = std::make_shared<YQScanViewModel>();
  // Done here and not in the constructor, because weak_from_this and shared_from_this need a
  // shared_ptr that already owns the scanner.
  setupObservers();
}

void YQDiscoverScanViewController::viewWillAppear(bool animated) {
  YQScanQRViewController::viewWillAppear(animated);
  // Opens the latch again, so coming back from a pushed page lets a new code be handled.
  isLastResut_ = false;
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQDiscoverScanViewController::viewWillDisappear(bool animated) {
  YQScanQRViewController::viewWillDisappear(animated);
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQDiscoverScanViewController::setupObservers() {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  scanViewModel_->books.observe(
      shared_from_this(), [weak](const YQScanViewModel::Books&, const YQScanViewModel::Books&) {
        if (auto self = lockScanner(weak)) self->booksDidChange();
      });
}

void YQDiscoverScanViewController::captureOutputDidOutputMetadataObjects(
    platform::CaptureOutput&, const std::vector<platform::MetadataObject>& objects,
    platform::CaptureConnection&) {
  if (objects.empty()) return;
  // The scanner may be gone by the time the main queue gets to the codes.
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // The list is captured by copy, since the reference may not outlive this callback.
  platform::MainQueue::shared().async([weak, objects] {
    if (auto self = lockScanner(weak)) self->handleCodes(objects);
  });
}

void YQDiscoverScanViewController::handleCodes(
    const std::vector<platform::MetadataObject>& objects) {
  if (objects.empty()) return;
  // Lists read before scanning stopped are dropped once this appearance has had its outcome.
  if (isLastResut_) return;
  // An empty result later means that no rule matched and leads to the dialog, so the value of an
  // earlier scan must not remain. scanType_ may keep its old value because it is read only after a
  // result has been set along with it.
  scanResult_.reset();
  const auto& code = objects.front();
  if (isBarCode(code.type)) {
    // Taken as an ISBN as it is, without a check.
    if (code.stringValue.empty()) return;
    scanResult_ = code.stringValue;
    scanType_ = 0;
  } else if (code.type != MetadataObjectType::QRCode) {
    return;
  }

  std::optional<platform::URL> link;
  if (code.type == MetadataObjectType::QRCode) {
    link = platform::URL::parse(code.stringValue);
    const auto hosts = qrHosts();
    if (link && link->host && std::find(hosts.begin(), hosts.end(), *link->host) != hosts.end()) {
      auto params = YQTool::paramDictFromQueryString(link->query);
      // Channel links may carry the id in the path instead of the query. With no parameters and
      // the path "/syw/channel/42", the last slash is at 12, so substr(13) gives "42", which is
      // stored as channel_id and then read like a query value.
      if ((!params || params->empty()) &&
          code.stringValue.find("/syw/channel/") != std::string::npos) {
        const auto slash = link->path.rfind('/');
        params = std::map<std::string, std::string>{
            {"channel_id", slash == std::string::npos ? link->path : link->path.substr(slash + 1)}};
      }
      // A link with both parameters is treated as a channel, because channel_id is tried before
      // isbn.
      if (auto channel = valueOf(params, "channel_id")) {
        scanResult_ = channel;
        scanType_ = 1;
      } else if (auto isbn = valueOf(params, "isbn")) {
        scanResult_ = isbn;
        scanType_ = 0;
      }
    } else if (link && link->scheme == "syw" && link->path == "/course/preview") {
      // Without a course_id the result stays empty, and the link ends in the dialog instead of the
      // course page.
      scanResult_ = valueOf(YQTool::paramDictFromQueryString(link->query), "course_id");
      scanType_ = 2;
    }
  }

  // Reached only by a non-empty bar code or a QR code. The returns above come before this call, so
  // an unsupported code does not stop the scan.
  stopScaning();
  // The latch is left for displayScanResult to set; setting it before this call would make that
  // method return without doing anything.
  if (scanResult_) {
    displayScanResult();
    return;
  }
  // A dialog is this appearance's outcome too: no second one stands over it.
  isLastResut_ = true;
  // Only QR codes get this far, as a bar code always has a result. A text counts as a link when it
  // parses with a host; a URL without one is offered for copying.
  askAboutCode(code.stringValue, link && link->host);
}

void YQDiscoverScanViewController::askAboutCode(const std::string& text, bool isLink) {
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  auto alert = platform::AlertController::make(
      "提示", isLink ? "是否跳转到" + text + "?" : "已识别此二维码内容为:\n" + text);
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel,
                                               [weak](platform::AlertAction&) {
                                                 if (auto self = lockScanner(weak))
                                                   self->popScanner();
                                               }));
  if (isLink) {
    alert->addAction(platform::AlertAction::make(
        "跳转", platform::AlertActionStyle::Default, [weak, text](platform::AlertAction&) {
          auto self = lockScanner(weak);
          // The maker can be empty and can return no page; either way nothing is pushed.
          auto& makeWebPage = YQScreenMakers::webPage();
          if (!self || !makeWebPage) return;
          auto nav = self->navigationController();
          if (auto page = makeWebPage(text, std::nullopt); page && nav) {
            nav->pushViewController(page, true);
          }
        }));
  } else {
    alert->addAction(platform::AlertAction::make(
        "复制内容", platform::AlertActionStyle::Default, [weak, text](platform::AlertAction&) {
          platform::Pasteboard::general().setString(text);
          // The scanner is popped from the callback handed to the message, and is looked up again
          // there because it may have gone by then.
          YQTool::showCompleteMessage("已成功复制", [weak] {
            if (auto self = lockScanner(weak)) self->popScanner();
          });
        }));
  }
  present(alert, true);
}

void YQDiscoverScanViewController::popScanner() {
  auto nav = navigationController();
  // Pops only while the scanner is on top, otherwise the page above it would be removed in its
  // place.
  if (nav && nav->topViewController().get() == this) nav->popViewController(true);
}

// Needs scanResult_ to be set, since each case dereferences it. Types 0 and 1 only start a lookup,
// and their screen is chosen in booksDidChange; type 2 shows its page at once.
void YQDiscoverScanViewController::displayScanResult() {
  if (isLastResut_) return;
  isLastResut_ = true;
  switch (scanType_) {
    case 0:
      scanViewModel_->loadBooksWithISBN(*scanResult_);
      break;
    case 1:
      scanViewModel_->loadBooksWithChannelId(*scanResult_);
      break;
    case 2:
      displayCourseController();
      break;
    default:
      break;
  }
}

void YQDiscoverScanViewController::displayCourseController() {
  // The course page gets its own navigation controller because it is presented over the scanner,
  // not pushed.
  auto course = std::make_shared<YQClassroomCoursePageViewController>(*scanResult_, 3);
  course->isPresented = true;
  present(platform::NavigationController::make(course), true);
}

void YQDiscoverScanViewController::booksDidChange() {
  const auto& books = scanViewModel_->books.get();
  // The size test comes first, so front() is never called on an empty list. One ISBN match with
  // is_added "1" that is no group opens its detail; an empty list, two matches, or a single book
  // found by channel go to the result screen.
  if (scanType_ == 0 && books.size() == 1 && books.front()->is_added == "1" &&
      !books.front()->is_group) {
    displayArticleController(books.front());
  } else {
    displayResultController();
  }
}

void YQDiscoverScanViewController::displayArticleController(
    const std::shared_ptr<YQBookOfBookshelfModel>& book) {
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<YQBookshelfDetailViewController>(book), true);
  }
}

void YQDiscoverScanViewController::displayResultController() {
  auto result = std::make_shared<YQScanBookResultViewController>();
  // Type, books and id are filled in before the push, so the result screen has them when it is
  // shown.
  result->scanType = scanType_;
  result->books = scanViewModel_->books.get();
  result->resultId = scanResult_;
  if (auto nav = navigationController()) nav->pushViewController(result, true);
}
