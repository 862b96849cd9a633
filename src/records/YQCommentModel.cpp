/*
 * Maps a comment, its author, its reply target and its store data to one flat record. The table is
 * built on the first call and the same one is returned from then on.
 */
#include "records/YQCommentModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCommentModel::declaration() {
  // TextForm brings the comment, content and user ids to text, so that a numeric 15 and the text
  // "15" compare equal. It also covers created_at and babyAge. to_comment_id and store_id name no
  // conversion, so do not assume the same treatment for them.
  static const auto type = RecordType::declare<YQCommentModel>(
      "YQCommentModel", {
                            {"comment_id", &YQCommentModel::comment_id, TextForm{}},
                            {"content_id", &YQCommentModel::content_id, TextForm{}},
                            {"content", &YQCommentModel::content},
                            {"user_id", &YQCommentModel::user_id, TextForm{}},
                            {"user_name", &YQCommentModel::user_name},
                            {"user_avatar", &YQCommentModel::user_avatar},
                            {"to_user_id", &YQCommentModel::to_user_id, TextForm{}},
                            {"to_comment_id", &YQCommentModel::to_comment_id},
                            {"created_at", &YQCommentModel::created_at, TextForm{}},
                            {"to_user_name", &YQCommentModel::to_user_name},
                            {"babyAge", &YQCommentModel::babyAge, TextForm{}},
                            {"store_id", &YQCommentModel::store_id},
                            {"store_name", &YQCommentModel::store_name},
                            {"store_domain", &YQCommentModel::store_domain},
                            {"store_logo", &YQCommentModel::store_logo},
                        });
  return type;
}
