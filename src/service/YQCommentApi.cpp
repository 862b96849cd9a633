/*
 * Posts comments and replies to a content, reads its comments page by page, and settles whether a
 * comment was stored when its send got no clear answer. That last look needs an order of calls:
 * `readFirstPageIds` runs before the send, and its ids are passed to `findComment` afterwards as
 * the point where reading may stop. `findComment` hands over to `findCommentFrom`, which reads one
 * page, judges its entries and calls itself for the next. The page count and the known ids travel
 * as arguments, so the look keeps no state in the object.
 */
#include "service/YQCommentApi.h"

#include <utility>

#include "foundation/YQTool.h"

using nlohmann::json;

namespace {
using Verb = YQApiOperation::Verb;
// clang-format off
const YQApiOperation kAdd{"addWithModel:done:", Verb::Post, "syw/%@/contents/%@/comments", 1, true};
const YQApiOperation kComments{"getWithContentId:index:done:", Verb::Get, "syw/%@/contents/%@/comments?offset=%@", 1, true};
// clang-format on

// A reply needs both its targets; with either missing it goes out as a plain comment.
bool isReply(const YQCommentModel& comment) {
  return !YQTool::isEmptyString(comment.to_user_id) &&
         !YQTool::isEmptyString(comment.to_comment_id);
}
}  // namespace

void YQCommentApi::addWithModel(const std::shared_ptr<YQCommentModel>& comment,
                                std::function<void(Added)> done) {
  if (!comment || !comment->user_id || !comment->content_id || !done) return;
  // The blank that stands for missing text is also what `findCommentFrom` compares with; the two
  // must change together, or a comment sent without text would not be found again.
  json body = {{"content", comment->content.value_or(" ")}};
  if (isReply(*comment)) {
    body["to_user_id"] = *comment->to_user_id;
    body["to_comment_id"] = *comment->to_comment_id;
  }
  using Made = std::shared_ptr<YQCommentModel>;
  create<Made>(
      kAdd, {*comment->content_id}, body,
      [](const json& answer) -> std::optional<Made> {
        // Returning nothing here, or below for a record without an id, means that the answer is no
        // stored comment; it does not prove that the send failed.
        if (!answer.is_object()) return std::nullopt;
        auto stored = YQApiReplies::record<YQCommentModel>(kAdd, answer);
        if (!stored || YQTool::isEmptyString(stored->comment_id)) return std::nullopt;
        return stored;
      },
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

void YQCommentApi::readFirstPageIds(
    const std::string& contentId, std::function<void(std::optional<std::set<std::string>>)> done) {
  if (!done) return;
  using Page = std::optional<Comments>;
  // The optional keeps an unreadable page apart from an empty one: an empty set lets `findComment`
  // run, while nothing makes it answer that it cannot tell.
  request<Page>(
      kComments, {contentId, "0"}, std::nullopt,
      {std::nullopt,
       [](const json& answer) { return Comments::ofReadableItemsList(kComments, answer); }},
      [done](Page page) {
        if (!page) {
          done(std::nullopt);
          return;
        }
        std::set<std::string> ids;
        for (const auto& listed : page->items) {
          if (listed->comment_id) ids.insert(*listed->comment_id);
        }
        done(std::move(ids));
      });
}

void YQCommentApi::findComment(const YQCommentModel& comment,
                               std::optional<std::set<std::string>> earlierIds,
                               std::function<void(YQLookup<std::string>)> done) {
  if (!comment.content_id || !done) return;
  if (!earlierIds) {
    // Without what was there before the send, an older comment of the same text would pass.
    done(YQLookup<std::string>::unknown("no comments were read before the send"));
    return;
  }
  findCommentFrom("0", comment, std::move(*earlierIds), 0, std::move(done));
}

void YQCommentApi::findCommentFrom(const std::string& offset, const YQCommentModel& comment,
                                   std::set<std::string> earlierIds, int pages,
                                   std::function<void(YQLookup<std::string>)> done) {
  using Look = YQLookup<std::string>;
  using Page = std::optional<Comments>;
  // A reply matches on the comment it answers, a plain comment only on an entry without such a
  // target, so a plain "ok" is not mistaken for the same author's reply "ok".
  auto sameAs = [comment](const YQCommentModel& listed) {
    const bool reply = isReply(comment);
    return listed.user_id == comment.user_id &&
           listed.content.value_or(" ") == comment.content.value_or(" ") &&
           (reply ? listed.to_comment_id == comment.to_comment_id
                  : YQTool::isEmptyString(listed.to_comment_id));
  };
  request<Page>(
      kComments, {*comment.content_id, offset}, std::nullopt,
      {std::nullopt,
       [](const json& answer) { return Comments::ofReadableItemsList(kComments, answer); }},
      [weak = weakSelf(), comment, earlierIds = std::move(earlierIds), pages, done,
       sameAs](Page page) mutable {
        if (!page) {
          done(Look::unknown("a page of the comments could not be read"));
          return;
        }
        // The known ids are tested before the match, so an older comment with the same author and
        // text ends the look as absent instead of passing for the one sent.
        for (const auto& listed : page->items) {
          // Newest first: what follows a comment known before the send is older.
          if (listed->comment_id && earlierIds.count(*listed->comment_id)) {
            done(Look::absent());
            return;
          }
          if (sameAs(*listed)) {
            done(Look::found(listed->comment_id.value_or("")));
            return;
          }
        }
        const std::string& next = page->next;
        // These values mark the last page; following "0" would start again at the first page.
        if (next.empty() || next == "-1" || next == "0" || next == "(null)") {
          done(Look::absent());
          return;
        }
        auto self = weak.lock();
        // `pages` counts from 0, so at 19 the twentieth page has been read and 19 + 1 reaches
        // `kMostPages`. The end-of-list test comes first: twenty pages that end there still answer
        // absent.
        if (pages + 1 >= kMostPages || !self || !*self) {
          done(Look::unknown("the comments were not read to the one known before the send"));
          return;
        }
        static_cast<YQCommentApi*>(*self)->findCommentFrom(next, comment, std::move(earlierIds),
                                                           pages + 1, done);
      });
}
