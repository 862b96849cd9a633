/*
 * Extends the table of the plain content with the body, book and share entries, so a detail record
 * is filled from both.
 */
#include "records/YQContentDetailModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQContentDetailModel::declaration() {
  // Calling the base declaration here makes sure that its table exists before this one is built on
  // it. isbn_id is listed again, though it is a base member, to give it TextForm in this record
  // alone.
  static const auto type = RecordType::declare<YQContentDetailModel>(
      "YQContentDetailModel", YQContentModel::declaration(),
      {
          {"isbn_id", &YQContentModel::isbn_id, TextForm{}},
          {"content", &YQContentDetailModel::content},
          {"goods_id", &YQContentDetailModel::goods_id, TextForm{}},
          {"goods_name", &YQContentDetailModel::goods_name},
          {"goods_thumb", &YQContentDetailModel::goods_thumb},
          {"goods_brief", &YQContentDetailModel::goods_brief},
          {"bookUrl", "book_url", &YQContentDetailModel::bookUrl},
          {"share_url", &YQContentDetailModel::share_url},
          {"share_img", &YQContentDetailModel::share_img},
          {"praised_user", &YQContentDetailModel::praised_user},
      });
  return type;
}
