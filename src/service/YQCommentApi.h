#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "foundation/YQLookup.h"
#include "records/YQCommentModel.h"
#include "service/YQApiPage.h"
#include "service/YQBaseApi.h"

// The comments of a published content: add one (a plain comment or a reply), page through
// them, and look for a comment whose answer was lost. The calls send the token; a missing
// required argument sends nothing and calls nothing back.
class YQCommentApi : public YQBaseApi {
 public:
  using Comments = YQApiPage<YQCommentModel>;
  using Added = YQLookup<std::shared_ptr<YQCommentModel>>;

  // POST the comment; it needs its `user_id` (not sent) and `content_id` (in the path). The
  // body holds "content" (" " when it has none) and, only when both are non-empty,
  // "to_user_id" and "to_comment_id". `done` gets the stored comment after a 200 with a
  // dictionary that is one; not there when it was refused or never left; cannot tell for any
  // other answer or failure (the comment may be stored: see `findComment`).
  void addWithModel(const std::shared_ptr<YQCommentModel>& comment,
                    std::function<void(Added)> done);
  // One page of a content's comments from `offset` (none: "0"); (empty, "0") unless a 200.
  void getWithContentId(const std::optional<std::string>& contentId,
                        const std::optional<std::string>& offset, Comments::Done done);
  // The ids of the content's first page of comments, read before a comment is sent (what a
  // look for it is bounded by); nothing when the page could not be read.
  void readFirstPageIds(const std::string& contentId,
                        std::function<void(std::optional<std::set<std::string>>)> done);
  // Looks through the content's comments, newest first, for `comment` as it was sent: by its
  // author, its text and its reply target, listed after `earlierIds` (the first page read before
  // it was sent; the look stops at the first of them). Its comment id when found; cannot tell
  // without that page, when a page could not be read or the comments run on past `kMostPages`
  // pages.
  void findComment(const YQCommentModel& comment, std::optional<std::set<std::string>> earlierIds,
                   std::function<void(YQLookup<std::string>)> done);
  static constexpr int kMostPages = 20;

 private:
  void findCommentFrom(const std::string& offset, const YQCommentModel& comment,
                       std::set<std::string> earlierIds, int pages,
                       std::function<void(YQLookup<std::string>)> done);
};
