/*
 * Pages through the user's messages and deletes them, one or all, through the message service.
 * Every answer changes the working list first and then publishes it, so observers see only
 * finished changes. The paging object decides what to ask for next and whether an answer still
 * belongs to the current round. Answers hold the model weakly, so it must be owned by a shared_ptr
 * for them to arrive.
 */
#include "community/YQMessageViewModel.h"

#include <algorithm>

#include "foundation/YQTool.h"
#include "service/YQMessageApi.h"

YQMessageViewModel::YQMessageViewModel() : api_(std::make_shared<YQMessageApi>()) {}

YQMessageViewModel::~YQMessageViewModel() = default;

void YQMessageViewModel::refresh() {
  pages_.refresh();
  loadMessage();
}

void YQMessageViewModel::loadMore() { loadMessage(); }

void YQMessageViewModel::loadMessage() {
  // After the last page nothing is asked; the list is announced again so that the footer stops.
  const auto request = pages_.next();
  if (!request) {
    publish();
    return;
  }
  api_->setShowProgressView(true);
  // A screen closed while the page is under way lets the model go; its answer is then dropped.
  std::weak_ptr<YQMessageViewModel> weak = weak_from_this();
  api_->getMessagesWithIndex(request->cursor,
                             [weak, request = *request](Messages page, std::string next) {
                               if (auto model = weak.lock())
                                 model->answerPage(request, std::move(page), std::move(next));
                             });
}

void YQMessageViewModel::answerPage(const YQPagedLoading::Request& request, Messages page,
                                    std::string next) {
  // A page asked for before the latest refresh only stops the spinners: pages never mix.
  pages_.takeInto(mutableMessages_, request, std::move(page), std::move(next));
  publish();
}

void YQMessageViewModel::publish() { messages = mutableMessages_; }

void YQMessageViewModel::removeWithId(const std::optional<std::string>& messageId) {
  // The same service object serves paging, which turns this on, so each call sets its own value
  // before asking.
  api_->setShowProgressView(false);
  std::weak_ptr<YQMessageViewModel> weak = weak_from_this();
  api_->deleteWithId(messageId, [weak, messageId](bool ok) {
    auto self = weak.lock();
    if (!self) return;
    if (!ok) {
      YQTool::showMessage(kDeleteFailedMessage);
      return;
    }
    auto& list = self->mutableMessages_;
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& message) {
      return message && message->messageId == messageId;
    });
    if (found == list.end()) return;
    // Holds the record alive while the erase below compares with it and drops the list's own
    // pointers. Every record equal to it goes, not just the first one found.
    const auto removed = *found;
    std::erase_if(list, [&](const auto& message) { return message && *message == *removed; });
    self->publish();
  });
}

void YQMessageViewModel::removeAll() {
  api_->setShowProgressView(false);
  std::weak_ptr<YQMessageViewModel> weak = weak_from_this();
  api_->deleteAll([weak](bool ok) {
    auto self = weak.lock();
    if (!self) return;
    if (!ok) {
      YQTool::showMessage(kDeleteFailedMessage);
      return;
    }
    self->mutableMessages_.clear();
    self->publish();
  });
}
