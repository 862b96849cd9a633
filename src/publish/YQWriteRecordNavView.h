#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "publish/YQWriteRecordNavViewDelegeate.h"

namespace platform {
class ViewController;
}

// The compose menu (a stand-in until publishing lands: it keeps what it was primed with and
// records which of its entries was opened).
class YQWriteRecordNavView : public platform::View {
 public:
  explicit YQWriteRecordNavView(const std::shared_ptr<platform::ViewController>& presenter);

  std::shared_ptr<platform::ViewController> presentedViewController() const {
    return presenter_.lock();
  }
  void setIsbn_id(std::optional<std::string> id) { isbn_id = std::move(id); }
  void setBookname(std::optional<std::string> name) { bookname = std::move(name); }
  void setDelegate(std::weak_ptr<YQWriteRecordNavViewDelegeate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<YQWriteRecordNavViewDelegeate> delegate() const { return delegate_.lock(); }

  // The full menu, the audio recorder, the video sheet, the picture sheet.
  void show() { shown.push_back("show"); }
  void showForAudio() { shown.push_back("showForAudio"); }
  void showForVideo() { shown.push_back("showForVideo"); }
  void showForPicture() { shown.push_back("showForPicture"); }

  // What the composer reports when it has published a record.
  void didCommit(bool success);

  std::optional<std::string> isbn_id;
  std::optional<std::string> bookname;
  std::optional<std::string> relateBabyId;  // the record's child, handed to the composer
  // The entries opened, in order.
  std::vector<std::string> shown;

  std::string className() const override { return "YQWriteRecordNavView"; }

 private:
  std::weak_ptr<platform::ViewController> presenter_;
  std::weak_ptr<YQWriteRecordNavViewDelegeate> delegate_;
};
