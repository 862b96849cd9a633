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
  unsettled_->look(
      YQUnsettledCall::kFirstLookDelay,
      [weak, comment, earlierIds](YQUnsettledCall::Look look) {
        if (auto sender = weak.lock()) sender->settle(look, comment, earlierIds, false);
      },
      [] { YQTool::showMessage(kCheckingMessage); });
}

void YQCommentSender::lookBeforeSending(const std::shared_ptr<YQCommentModel>& comment,
                                        std::set<std::string> earlierIds) {
  std::weak_ptr<YQCommentSender> weak = shared_from_this();
  unsettled_->look(
      0,
      [weak, comment, earlierIds](YQUnsettledCall::Look look) {
        if (auto sender = weak.lock()) sender->settle(look, comment, earlierIds, true);
      },
      [] { YQTool::showMessage(kCheckingMessage); });
}

void YQCommentSender::settle(const YQUnsettledCall::Look& look,
                             const std::shared_ptr<YQCommentModel>& comment,
                             const std::set<std::string>& earlierIds, bool sendWhenAbsent) {
  switch (look.state()) {
    case YQUnsettledCall::Look::State::Found:
      unsettled_.reset();
      unsettledComment_.reset();
      YQTool::showMessage(kFoundMessage);
      if (foundStored) foundStored();
      return;
    case YQUnsettledCall::Look::State::Absent:
      // Not there once the call's life is over: it may be sent again.
      unsettled_.reset();
      unsettledComment_.reset();
      if (sendWhenAbsent) {
        post(comment, earlierIds);
      } else if (notPosted) {
        notPosted(comment->content.value_or(""), "");
      }
      return;
    case YQUnsettledCall::Look::State::Unknown:
      // Kept: the next send of this comment looks first.
      if (notPosted) notPosted(comment->content.value_or(""), kCannotTellMessage);
      return;
  }
}
