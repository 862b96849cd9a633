#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQPagedLoading.h"
#include "platform/base/Observable.h"
#include "records/YQMessageModel.h"

class YQMessageApi;

// The user's messages and the calls that page through them and delete them. `messages` is set
// to a new copy of the working list after every change; the message screen observes it.
class YQMessageViewModel : public std::enable_shared_from_this<YQMessageViewModel> {
 public:
  using Messages = std::vector<std::shared_ptr<YQMessageModel>>;
  static constexpr const char* kDeleteFailedMessage = "删除失败！";

  YQMessageViewModel();
  ~YQMessageViewModel();

  platform::Observable<Messages> messages;
  const Messages& mutableMessages() const { return mutableMessages_; }
  // The cursor of the next page: "0" the first, "-1" after the last.
  const std::string& index() const { return pages_.cursorText(); }
  const std::shared_ptr<YQMessageApi>& api() const { return api_; }

  void refresh();
  void loadMore();
  void loadMessage();
  void removeWithId(const std::optional<std::string>& messageId);
  void removeAll();

 private:
  void answerPage(const YQPagedLoading::Request& request, Messages page, std::string next);
  void publish();

  Messages mutableMessages_;
  YQPagedLoading pages_;
  std::shared_ptr<YQMessageApi> api_;
};
