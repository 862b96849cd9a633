#include "content/YQCommentSender.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "foundation/YQTool.h"
#include "platform/base/Archiver.h"
#include "service/YQOutbox.h"

YQCommentSender::YQCommentSender() = default;

YQCommentSender::~YQCommentSender() = default;

void YQCommentSender::send(const std::shared_ptr<YQCommentModel>& comment) {
  if (!comment) return;
  const std::string text = comment->content.value_or("");
  auto outbox = YQOutbox::ofSignedInAccount();
  if (!outbox) {
    if (notPosted) notPosted(text, "");
    return;
  }
  std::weak_ptr<YQCommentSender> weak = shared_from_this();
  YQOutbox::Reply reply;
  reply.stored = [weak](const nlohmann::json& answer) {
    auto sender = weak.lock();
    if (!sender) return;
    std::shared_ptr<YQCommentModel> stored;
    if (answer.contains("comment")) {
      stored = std::dynamic_pointer_cast<YQCommentModel>(
          platform::Archiver::decodeRecord(answer["comment"]));
    }
    if (stored) {
      if (sender->posted) sender->posted(stored);
      return;
    }
    // Found by a look: the list shows it once read again.
    YQTool::showMessage(kFoundMessage);
    if (sender->foundStored) sender->foundStored();
  };
  reply.notStored = [weak, text](const std::optional<std::string>& message) {
    auto sender = weak.lock();
    if (sender && sender->notPosted) sender->notPosted(text, message.value_or(""));
  };
  reply.cannotTell = [weak, text] {
    auto sender = weak.lock();
    if (sender && sender->offeredAgain) sender->offeredAgain(text);
  };
  reply.givenBack = reply.cannotTell;
  outbox->send(YQOutboxKinds::kComment,
               {{"comment", platform::Archiver::encode(comment->copyRecord())}}, std::move(reply));
}

std::vector<std::string> YQCommentSender::givenBackTexts(const std::string& contentId) {
  std::vector<std::string> texts;
  auto outbox = YQOutbox::ofSignedInAccount();
  if (!outbox) return texts;
  for (const auto& fields : outbox->givenBack(YQOutboxKinds::kComment)) {
    if (!fields.contains("comment")) continue;
    auto comment = std::dynamic_pointer_cast<YQCommentModel>(
        platform::Archiver::decodeRecord(fields["comment"]));
    if (comment && comment->content_id == contentId && comment->content) {
      texts.push_back(*comment->content);
    }
  }
  return texts;
}
