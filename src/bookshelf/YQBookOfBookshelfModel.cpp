/*
 * Builds the table that ties each record key to the member holding its value, all of them in text
 * form.
 */
#include "bookshelf/YQBookOfBookshelfModel.h"

#include "service/records/Conversions.h"

using namespace records;

const RecordType& YQBookOfBookshelfModel::declaration() {
  using M = YQBookOfBookshelfModel;
  // Built on the first call and shared by later ones; C++ runs this initialisation once even when
  // threads race. The caller gets a reference to that one object, so it must not be treated as a
  // fresh copy.
  static const auto type = RecordType::declare<M>("YQBookOfBookshelfModel",
                                                  {
                                                      {"shelf_id", &M::shelf_id, TextForm{}},
                                                      {"goods_id", &M::goods_id, TextForm{}},
                                                      {"isbn_id", &M::isbn_id, TextForm{}},
                                                      {"is_added", &M::is_added, TextForm{}},
                                                      {"is_read", &M::is_read, TextForm{}},
                                                      {"goods_name", &M::goods_name, TextForm{}},
                                                      {"bookname", &M::bookname, TextForm{}},
                                                  });
  return type;
}
