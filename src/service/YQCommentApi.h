#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "records/YQCommentModel.h"
#include "service/YQApiPage.h"
#include "service/YQBaseApi.h"

// The comments of a published content: add one (a plain comment or a reply) and page through
// them. Both calls send the token; a missing required argument sends nothing and calls
// nothing back.
class YQCommentApi : public YQBaseApi {
 public:
  using Comments = YQApiPage<YQCommentModel>;

  // POST the comment; it needs its `user_id` (not sent) and `content_id` (in the path). The
  // body holds "content" (" " when it has none) and, only when both are non-empty,
  // "to_user_id" and "to_comment_id". `done` gets the stored comment after a 200 with a
  // dictionary, else nothing.
  void addWithModel(const std::shared_ptr<YQCommentModel>& comment,
                    std::function<void(std::shared_ptr<YQCommentModel>)> done);
  // One page of a content's comments from `offset` (none: "0"); (empty, "0") unless a 200.
  void getWithContentId(const std::optional<std::string>& contentId,
                        const std::optional<std::string>& offset, Comments::Done done);
};
