/*
 * Describes a lyric line's two fields to the record system; the function-local static builds that
 * description once, on first use.
 */
#include "player/YQLRCModel.h"

using records::Field;

const records::RecordType& YQLRCModel::declaration() {
  static const auto type = records::RecordType::declare<YQLRCModel>(
      "YQLRCModel", {
                        Field::local("time", &YQLRCModel::time),
                        Field::local("lrcString", &YQLRCModel::lrcString),
                    });
  return type;
}
