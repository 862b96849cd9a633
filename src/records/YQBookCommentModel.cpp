#include "records/YQBookCommentModel.h"

using namespace records;

// Maps a book comment whose service keys mostly differ from the member names: comment_rank fills
// rank, user_name fills userName and add_time fills addTime, while content keeps its own key.
const RecordType& YQBookCommentModel::declaration() {
  static const auto type = RecordType::declare<YQBookCommentModel>(
      "YQBookCommentModel", {
                                {"rank", "comment_rank", &YQBookCommentModel::rank},
                                {"content", &YQBookCommentModel::content},
                                {"userName", "user_name", &YQBookCommentModel::userName},
                                {"addTime", "add_time", &YQBookCommentModel::addTime},
                            });
  return type;
}
