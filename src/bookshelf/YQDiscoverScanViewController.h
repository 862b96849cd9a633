#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookshelf/YQScanQRViewController.h"
#include "bookshelf/YQScanViewModel.h"

// The scanner people open: reads a code and acts on it once per appearance. An ISBN bar code or
// a book or channel link of the service's QR hosts is looked up (a single book already on the
// bookshelf opens its detail, anything else the result screen); a course-preview link presents
// the course page; another link is offered for the web page, any other text for copying.
class YQDiscoverScanViewController : public YQScanQRViewController {
 public:
  static constexpr const char* kPageName = "qrcode.scan";
  // The configuration key of the service's two QR-code hosts (compared exactly).
  static constexpr const char* kQRHostsKey = "scan.qrHosts";
  static std::vector<std::string> qrHosts();

  YQDiscoverScanViewController();

  int scanType() const { return scanType_; }  // 0 ISBN, 1 channel id, 2 course id
  const std::optional<std::string>& scanResult() const { return scanResult_; }
  bool isLastResut() const { return isLastResut_; }
  const std::shared_ptr<YQScanViewModel>& scanViewModel() const { return scanViewModel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Codes come on the scanner's queue; the first code of a list is acted on on the main queue.
  void captureOutputDidOutputMetadataObjects(platform::CaptureOutput&,
                                             const std::vector<platform::MetadataObject>& objects,
                                             platform::CaptureConnection&) override;
  // Classifies the first code and acts on it (main queue).
  void handleCodes(const std::vector<platform::MetadataObject>& objects);

 private:
  void setupObservers();
  void displayScanResult();
  void displayArticleController(const std::shared_ptr<YQBookOfBookshelfModel>& book);
  void displayResultController();
  void displayCourseController();
  void booksDidChange();
  // The dialog for a QR code that is no link of ours: open a link, copy a text.
  void askAboutCode(const std::string& text, bool isLink);
  void popScanner();

  int scanType_ = 0;
  std::optional<std::string> scanResult_;
  bool isLastResut_ = false;
  std::shared_ptr<YQScanViewModel> scanViewModel_;
};
