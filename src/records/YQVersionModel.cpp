/*
 * Maps the store's version answer, with all three fields passed through TextForm, so an `is_force`
 * sent as 1 is held as "1".
 */
#include "records/YQVersionModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQVersionModel::declaration() {
  static const auto type = RecordType::declare<YQVersionModel>(
      "YQVersionModel", {
                            {"version", &YQVersionModel::version, TextForm{}},
                            {"version_desc", &YQVersionModel::version_desc, TextForm{}},
                            {"is_force", &YQVersionModel::is_force, TextForm{}},
                        });
  return type;
}
