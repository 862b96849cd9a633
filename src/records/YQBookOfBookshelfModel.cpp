/*
 * Maps single books and groups of books with one table, since a group's list holds records of this
 * same type. Six yes/no members become plain booleans through a local conversion based on the
 * integer value, while is_added and is_read stay text and are compared as such.
 */
#include "records/YQBookOfBookshelfModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

namespace {
// The value's integer value; YES when it is not 0 ("yes" or "true" spell no integer: NO).
struct IntegerFlag {
  using Value = bool;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out,
                  std::string& error) const {
    std::optional<double> whole;
    // A failed reading is passed up as a failure, with the error string handed on for WholeNumber
    // to fill; out is left untouched.
    if (!WholeNumber{}(value, whole, error)) return false;
    // An empty number gives false and not an empty result, and testing it first keeps the
    // dereference valid. So 0 gives false, while 1, 2 and -1 give true.
    out = whole && *whole != 0;
    return true;
  }
};
}  // namespace

const RecordType& YQBookOfBookshelfModel::declaration() {
  using M = YQBookOfBookshelfModel;
  // The books entry names this type while its own table is still being built. Its conversion must
  // therefore not call declaration() when constructed, because re-entering the initialisation of a
  // local static is undefined behaviour.
  static const auto type = RecordType::declare<M>(
      "YQBookOfBookshelfModel", {
                                    {"shelf_id", &M::shelf_id, TextForm{}},
                                    {"goods_id", &M::goods_id, TextForm{}},
                                    {"goods_name", &M::goods_name},
                                    {"isbn_id", &M::isbn_id, TextForm{}},
                                    {"bookname", &M::bookname},
                                    {"book_brief", &M::book_brief},
                                    {"bookshelf_img", &M::bookshelf_img},
                                    {"author_name", &M::author_name},
                                    {"drawer_name", &M::drawer_name},
                                    {"is_added", &M::is_added, TextForm{}},
                                    {"is_read", &M::is_read, TextForm{}},
                                    {"is_group", &M::is_group, IntegerFlag{}},
                                    {"is_locked", &M::is_locked, IntegerFlag{}},
                                    {"created_at", &M::created_at},
                                    {"shop_url", &M::shop_url},
                                    {"share_url", &M::share_url},
                                    {"is_content", &M::is_content, IntegerFlag{}},
                                    {"is_video", &M::is_video, IntegerFlag{}},
                                    {"is_audio", &M::is_audio, IntegerFlag{}},
                                    {"is_course", &M::is_course, IntegerFlag{}},
                                    {"books", &M::books, RecordListOf<YQBookOfBookshelfModel>{}},
                                });
  return type;
}
