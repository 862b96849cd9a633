#include "content/YQCommentSender.h"

#include <utility>

#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "service/YQCommentApi.h"
#include "service/YQUnsettledCall.h"

YQCommentSender::YQCommentSender()
    : api_(std::make_shared<YQCommentApi>()), lookApi_(std::make_shared<YQCommentApi>()) {}

YQCommentSender::~YQCommentSender() = default;

bool YQCommentSender::sameComment(const YQCommentModel& a, const YQCommentModel& b) {
  return a.content_id == b.content_id && a.content == b.content &&
         a.to_comment_id == b.to_comment_id && a.user_id == b.user_id;
}

void YQCommentSender::send(const std::shared_ptr<YQCommentModel>& comment,
                           std::set<std::string> earlierIds) {
  if (!comment) return;
  if (unsettled_ && unsettledComment_ && sameComment(*comment, *unsettledComment_)) {
    lookBeforeSending(comment, std::move(earlierIds));
    return;
  }
  post(comment, std::move(earlierIds));
}

void YQCommentSender::post(const std::shared_ptr<YQCommentModel>& comment,
                           std::set<std::string> earlierIds) {
  unsettled_.reset();
  unsettledComment_.reset();
  const double sentAt = platform::MainQueue::shared().now();
  std::weak_ptr<YQCommentSender> weak = shared_from_this();
  api_->addWithModel(comment, [weak, comment, sentAt,
                               earlierIds = std::move(earlierIds)](YQCommentApi::Added added) {
    auto sender = weak.lock();
    if (!sender) return;
    switch (added.state()) {
      case YQCommentApi::Added::State::Found:
        if (sender->posted) sender->posted(added.value());
        return;
      case YQCommentApi::Added::State::Absent:
        if (sender->notPosted) sender->notPosted(comment->content.value_or(""), "");
        return;
      case YQCommentApi::Added::State::Unknown:
        sender->answerLost(comment, sentAt, earlierIds);
        return;
    }
  });
}

void YQCommentSender::answerLost(const std::shared_ptr<YQCommentModel>& comment, double sentAt,
                                 std::set<std::string> earlierIds) {
  unsettledComment_ = comment;
  std::weak_ptr<YQCommentApi> lookApi = lookApi_;
  unsettled_ = YQUnsettledCall::make(
      sentAt, [lookApi, comment, earlierIds](std::function<void(YQUnsettledCall::Look)> done) {
        if (auto api = lookApi.lock()) api->findComment(*comment, earlierIds, std::move(done));
      });
  std::weak_ptr<YQCommentSender> weak = shared_from_this();
  // The service layer's word on the connection goes first.
  platform::MainQueue::shared().after(YQUnsettledCall::kMessageGap, [weak] {
    auto sender = weak.lock();
    if (sender && sender->unsettled_) YQTool::showMessage(kCheckingMessage);
  });
  const std::string text = comment->content.value_or("");
  unsettled_->look(
      YQUnsettledCall::kFirstLookDelay,
      [weak, text](YQUnsettledCall::Look look) {
        auto sender = weak.lock();
        if (!sender) return;
        switch (look.state()) {
          case YQUnsettledCall::Look::State::Found:
            sender->settleAsFound();
            return;
          case YQUnsettledCall::Look::State::Absent:
            sender->unsettled_.reset();
            sender->unsettledComment_.reset();
            if (sender->notPosted) sender->notPosted(text, "");
            return;
          case YQUnsettledCall::Look::State::Unknown:
            // Kept: the next send of this comment looks first.
            if (sender->notPosted) sender->notPosted(text, kCannotTellMessage);
            return;
        }
      },
      [] { YQTool::showMessage(kCheckingMessage); });
}

void YQCommentSender::settleAsFound() {
  unsettled_.reset();
  unsettledComment_.reset();
  YQTool::showMessage(kFoundMessage);
  if (foundStored) foundStored();
}

void YQCommentSender::lookBeforeSending(const std::shared_ptr<YQCommentModel>& comment,
                                        std::set<std::string> earlierIds) {
  std::weak_ptr<YQCommentSender> weak = shared_from_this();
  const std::string text = comment->content.value_or("");
  unsettled_->look(
      0,
      [weak, comment, text, earlierIds](YQUnsettledCall::Look look) {
        auto sender = weak.lock();
        if (!sender) return;
        switch (look.state()) {
          case YQUnsettledCall::Look::State::Found:
            sender->settleAsFound();
            return;
          case YQUnsettledCall::Look::State::Absent:
            sender->post(comment, earlierIds);
            return;
          case YQUnsettledCall::Look::State::Unknown:
            if (sender->notPosted) sender->notPosted(text, kCannotTellMessage);
            return;
        }
      },
      [] { YQTool::showMessage(kCheckingMessage); });
}
