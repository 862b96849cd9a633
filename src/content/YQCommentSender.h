#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/YQCommentModel.h"
#include "service/YQOutboxKinds.h"

// Sends the content screen's comments (and replies) through the signed-in account's outbox
// (YQOutbox), which owns each until it is settled, whatever screens open and close: a comment
// whose answer left it unknown whether the service stored it is confirmed by the outbox, and
// this screen hears the end while it is there. A send of a comment the outbox still holds joins
// it and looks first; another comment never touches it.
class YQCommentSender : public std::enable_shared_from_this<YQCommentSender> {
 public:
  static constexpr const char* kCheckingMessage = YQOutboxKinds::kCommentCheckingMessage;
  static constexpr const char* kFoundMessage = "评论已发表";
  static constexpr const char* kCannotTellMessage = YQOutboxKinds::kCommentCannotTellMessage;

  YQCommentSender();
  ~YQCommentSender();

  // The stored comment, as the service answered it. Also after `offeredAgain`, when the outbox
  // found or stored it later: the offer is withdrawn.
  std::function<void(std::shared_ptr<YQCommentModel>)> posted;
  // A look found `sent` stored: the comments are read again, and an offer of it withdrawn.
  std::function<void(std::shared_ptr<YQCommentModel> sent)> foundStored;
  // Not stored: the comment (its text and whom it answers) is offered again with the service's
  // `message` (empty: none given).
  std::function<void(std::shared_ptr<YQCommentModel> comment, const std::string& message)>
      notPosted;
  // The outbox cannot tell yet and keeps it (and said so), or found nothing after the call's
  // life and gave it back (and said so): the comment is offered again, and a send of it joins
  // the outbox's row, which looks first.
  std::function<void(std::shared_ptr<YQCommentModel> comment)> offeredAgain;

  void send(const std::shared_ptr<YQCommentModel>& comment);
  // The comments (and replies) on `contentId` that the outbox gave back (not found after their
  // call's life): the content's bar offers them when it opens.
  static std::vector<std::shared_ptr<YQCommentModel>> givenBack(const std::string& contentId);
  // The user dealt with a given-back `comment` otherwise than by sending it (cleared it, or sent
  // another in its place): it is not offered again.
  static void dealtWith(const YQCommentModel& comment);
  // Whether `a` and `b` are the same comment to send: the same text on the same content, in
  // answer to the same comment.
  static bool isSameComment(const YQCommentModel& a, const YQCommentModel& b);
};
