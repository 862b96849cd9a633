#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "records/YQCommentModel.h"
#include "service/YQUnsettledCall.h"

class YQCommentApi;

// Sends the content screen's comments (and replies). A comment whose answer left it unknown
// whether the service stored it (a lost connection, a gateway's 5xx) is not "failed": the screen
// says it is being confirmed and looks among the content's comments for it (by its author, text
// and reply target, newer than the comments the screen showed at the send), once after a pause
// and, while it finds nothing, again once the call's life is over. Only then is the text offered
// again as not sent; when the look cannot tell, the screen says so, and a later send of the same
// comment looks before it goes.
class YQCommentSender : public std::enable_shared_from_this<YQCommentSender> {
 public:
  static constexpr const char* kCheckingMessage = "正在确认评论是否已发表，请稍候";
  static constexpr const char* kFoundMessage = "评论已发表";
  static constexpr const char* kCannotTellMessage = "无法确认评论是否已发表，请稍后再试";

  YQCommentSender();
  ~YQCommentSender();

  // The stored comment, as the service answered it.
  std::function<void(std::shared_ptr<YQCommentModel>)> posted;
  // A look found the comment stored: the comments are read again.
  std::function<void()> foundStored;
  // Not sent, or not known to be: the text is offered again with `message`.
  std::function<void(const std::string& text, const std::string& message)> notPosted;

  // `earlierIds`: the comments the screen shows now.
  void send(const std::shared_ptr<YQCommentModel>& comment, std::set<std::string> earlierIds);

 private:
  void post(const std::shared_ptr<YQCommentModel>& comment, std::set<std::string> earlierIds);
  void answerLost(const std::shared_ptr<YQCommentModel>& comment, double sentAt,
                  std::set<std::string> earlierIds);
  // A later send of the comment whose answer was lost looks for it first.
  void lookBeforeSending(const std::shared_ptr<YQCommentModel>& comment,
                         std::set<std::string> earlierIds);
  // What a look told: found, the comment is settled and the screen reads the comments again;
  // not there, it is sent (`sendWhenAbsent`) or offered again; cannot tell, it stays unsettled.
  void settle(const YQUnsettledCall::Look& look, const std::shared_ptr<YQCommentModel>& comment,
              const std::set<std::string>& earlierIds, bool sendWhenAbsent);
  static bool sameComment(const YQCommentModel& a, const YQCommentModel& b);

  std::shared_ptr<YQCommentApi> api_;
  std::shared_ptr<YQCommentApi> lookApi_;
  // The comment whose answer was lost, until a look has told.
  std::shared_ptr<YQCommentModel> unsettledComment_;
  std::shared_ptr<YQUnsettledCall> unsettled_;
};
