/*
 * Maps one article of a user from the service's JSON, each field from the key of its own name. The
 * statuses and the `praise` and `click` values pass through TextForm, so they are held as text
 * even when sent as numbers.
 */
#include "records/YQUserArticleModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQUserArticleModel::declaration() {
  // `month` and `day` are read from keys of their own and are not worked out from `pub_time`, so
  // nothing here makes the three agree.
  static const auto type = RecordType::declare<YQUserArticleModel>(
      "YQUserArticleModel", {
                                {"content_id", &YQUserArticleModel::content_id},
                                {"content_type", &YQUserArticleModel::content_type, TextForm{}},
                                {"title", &YQUserArticleModel::title},
                                {"summary", &YQUserArticleModel::summary},
                                {"pub_time", &YQUserArticleModel::pub_time},
                                {"cover_middle", &YQUserArticleModel::cover_middle},
                                {"cover_thumb", &YQUserArticleModel::cover_thumb},
                                {"is_open", &YQUserArticleModel::is_open, TextForm{}},
                                {"encode_status", &YQUserArticleModel::encode_status, TextForm{}},
                                {"check_status", &YQUserArticleModel::check_status, TextForm{}},
                                {"praise", &YQUserArticleModel::praise, TextForm{}},
                                {"click", &YQUserArticleModel::click, TextForm{}},
                                {"month", &YQUserArticleModel::month},
                                {"day", &YQUserArticleModel::day},
                            });
  return type;
}
