#include "service/YQCommentApi.h"

#include "foundation/YQTool.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;
// clang-format off
const YQApiOperation kAdd{"addWithModel:done:", Verb::Post, "syw/%@/contents/%@/comments", 1, true};
const YQApiOperation kComments{"getWithContentId:index:done:", Verb::Get, "syw/%@/contents/%@/comments?offset=%@", 1, true};
// clang-format on
}  // namespace

void YQCommentApi::addWithModel(const std::shared_ptr<YQCommentModel>& comment,
                                std::function<void(std::shared_ptr<YQCommentModel>)> done) {
  if (!comment || !comment->user_id || !comment->content_id || !done) return;
  json body = {{"content", comment->content.value_or(" ")}};
  // A reply needs both its targets; with either missing it goes out as a plain comment.
  if (!YQTool::isEmptyString(comment->to_user_id) &&
      !YQTool::isEmptyString(comment->to_comment_id)) {
    body["to_user_id"] = *comment->to_user_id;
    body["to_comment_id"] = *comment->to_comment_id;
  }
  using Result = std::shared_ptr<YQCommentModel>;
  request<Result>(kAdd, {*comment->content_id}, body,
                  {nullptr,
                   [](const json& answer) -> Result {
                     if (!answer.is_object()) return nullptr;
                     return YQApiReplies::record<YQCommentModel>(kAdd, answer);
                   }},
                  std::move(done));
}

void YQCommentApi::getWithContentId(const std::optional<std::string>& contentId,
                                    const std::optional<std::string>& offset, Comments::Done done) {
  if (!contentId || !done) return;
  request<Comments>(
      kComments, {*contentId, offset.value_or("0")}, std::nullopt,
      {Comments(), [](const json& answer) { return Comments::ofObject(kComments, answer); }},
      Comments::handingTo(std::move(done)));
}
