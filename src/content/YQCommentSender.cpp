/*
 * Posts comments through the signed-in account's outbox and reports each outcome to the callbacks
 * its owner has set. send stores a copy of the comment under the "comment" key; givenBack reads
 * such entries back for one content, and dealtWith names those that need no more handling. Both
 * decode entries with commentIn, which gives null for a missing key or a record of another type.
 */
#include "content/YQCommentSender.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "foundation/YQTool.h"
#include "platform/base/Archiver.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"

namespace {
std::shared_ptr<YQCommentModel> commentIn(const nlohmann::json& fields) {
  if (!fields.contains("comment")) return nullptr;
  return std::dynamic_pointer_cast<YQCommentModel>(
      platform::Archiver::decodeRecord(fields["comment"]));
}
}  // namespace

YQCommentSender::YQCommentSender() = default;

YQCommentSender::~YQCommentSender() = default;

// Only the content, the comment replied to and the text count, so the same words sent twice to the
// same place are the same comment here.
bool YQCommentSender::isSameComment(const YQCommentModel& a, const YQCommentModel& b) {
  return a.content_id == b.content_id && a.to_comment_id == b.to_comment_id &&
         a.content == b.content;
}

void YQCommentSender::send(const std::shared_ptr<YQCommentModel>& comment) {
  if (!comment) return;
  // A copy, so later edits to the caller's object alter neither what is sent nor what the
  // callbacks get.
  auto sent = comment->copy();
  auto outbox = YQAccountOutbox::ofSignedInAccount();
  if (!outbox) {
    if (notPosted) notPosted(sent, "");
    return;
  }
  // The sender must be owned by a shared_ptr by now. If it is gone when the answer comes, its
  // callbacks are not run.
  std::weak_ptr<YQCommentSender> weak = shared_from_this();
  YQOutbox::Reply reply;
  reply.stored = [weak, sent](const nlohmann::json& answer) {
    auto sender = weak.lock();
    if (!sender) return;
    std::shared_ptr<YQCommentModel> stored;
    if (answer.contains("comment")) {
      stored = std::dynamic_pointer_cast<YQCommentModel>(
          platform::Archiver::decodeRecord(answer["comment"]));
    }
    // An answer with a readable comment goes to posted as the stored record; without one, only the
    // copy that was sent can be passed on, to foundStored.
    if (stored) {
      if (sender->posted) sender->posted(stored);
      return;
    }
    // Found by a look: the list shows it once read again.
    YQTool::showMessage(kFoundMessage);
    if (sender->foundStored) sender->foundStored(sent);
  };
  reply.notStored = [weak, sent](const YQOutbox::NotStored& notStored) {
    auto sender = weak.lock();
    if (sender && sender->notPosted) sender->notPosted(sent, notStored.message.value_or(""));
  };
  reply.cannotTell = [weak, sent] {
    auto sender = weak.lock();
    if (sender && sender->offeredAgain) sender->offeredAgain(sent);
  };
  // An entry given back and an outcome that can't be told are treated alike: the comment is
  // offered again.
  reply.givenBack = reply.cannotTell;
  outbox->send(YQOutboxKinds::kComment, {{"comment", platform::Archiver::encode(sent)}},
               std::move(reply));
}

std::vector<std::shared_ptr<YQCommentModel>> YQCommentSender::givenBack(
    const std::string& contentId) {
  std::vector<std::shared_ptr<YQCommentModel>> comments;
  auto outbox = YQAccountOutbox::ofSignedInAccount();
  if (!outbox) return comments;
  for (const auto& fields : outbox->givenBack(YQOutboxKinds::kComment)) {
    auto comment = commentIn(fields);
    // Entries that can't be decoded, belong to other content or have no text are passed over.
    if (comment && comment->content_id == contentId && comment->content) {
      comments.push_back(comment);
    }
  }
  return comments;
}

void YQCommentSender::dealtWith(const YQCommentModel& comment) {
  auto outbox = YQAccountOutbox::ofSignedInAccount();
  if (!outbox) return;
  outbox->dealtWith(YQOutboxKinds::kComment, [&comment](const nlohmann::json& fields) {
    // An entry that can't be decoded matches nothing and so isn't marked.
    auto given = commentIn(fields);
    return given && isSameComment(*given, comment);
  });
}
