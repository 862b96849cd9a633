/*
 * Ties the JSON keys of a book-related content to the members of its record and names the two keys
 * that decide when records are the same content. The table is built on the first call, and later
 * calls get the same one by reference.
 */
#include "records/YQArticleOfBookModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQArticleOfBookModel::declaration() {
  using M = YQArticleOfBookModel;
  // A function-local static is initialised once even when several threads make the first call
  // together. Both keys count for identity: id "7" of type "1" and id "7" of type "3" are
  // different contents.
  static const auto type = RecordType::declare<M>("YQArticleOfBookModel",
                                                  {
                                                      {"content_id", &M::content_id},
                                                      {"content_type", &M::content_type},
                                                      {"user_id", &M::user_id},
                                                      {"user_name", &M::user_name},
                                                      {"title", &M::title},
                                                      {"summary", &M::summary},
                                                      {"cover_middle", &M::cover_middle},
                                                      {"cover_thumb", &M::cover_thumb},
                                                      {"put_time", &M::put_time},
                                                      {"praise", &M::praise},
                                                      {"click", &M::click},
                                                      {"is_visible", &M::is_visible, Visibility{}},
                                                  })
                               .identifiedBy({"content_id", "content_type"});
  return type;
}
