/*
 * Maps a questionnaire option from two keys, without conversions, through a table built once on
 * first use and shared by later calls.
 */
#include "records/YQOptionModel.h"

using namespace records;

const RecordType& YQOptionModel::declaration() {
  static const auto type =
      RecordType::declare<YQOptionModel>("YQOptionModel", {
                                                              {"option", &YQOptionModel::option},
                                                              {"desc", &YQOptionModel::desc},
                                                          });
  return type;
}
