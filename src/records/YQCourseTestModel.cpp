/*
 * Describes a practice and its possible sub-records, which are read from separate keys whatever
 * `practice_type` says. Readers pick the one that fits the type.
 */
#include "records/YQCourseTestModel.h"

#include "records/Conversions.h"
#include "records/NestedRecord.h"
#include "records/RecordListOf.h"

using namespace records;

namespace {
// A follow-read record whose sentences are the list's elements; it is made even when the value
// is no list, then without sentences.
struct FollowReadOf {
  using Value = RecordRef<YQCourseTestFollowReadModel>;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string&) const {
    // A missing value becomes a JSON null, so the code below has something to wrap in either case.
    const auto list = value ? *value : nlohmann::json();
    // The inner pair of a string and a value makes this an object, not an array: a "repeat" list
    // [a, b] becomes {"options": [a, b]}, the shape the follow-read declaration reads.
    out = YQCourseTestFollowReadModel::fromJSON(nlohmann::json{{"options", list}});
    return true;
  }
};
}  // namespace

const RecordType& YQCourseTestModel::declaration() {
  using M = YQCourseTestModel;
  // `dialog` and `selectOfImage` hold one record, made from the first of their values, while
  // `selectOfImages` keeps the whole list.
  static const auto type = RecordType::declare<M>(
      "YQCourseTestModel",
      {
          {"practice_id", &M::practice_id},
          {"practice_name", &M::practice_name},
          {"practice_type", &M::practice_type, WholeNumber{}},
          Field::local("score", &M::score),
          {"dialog", "dialogues", &M::dialog, FirstRecordOf<YQCourseTestDialogModel>{}},
          {"selectOfImages", "images", &M::selectOfImages,
           RecordListOf<YQCourseTestSelectOfImagesModel>{false}},
          {"selectOfImage", "image", &M::selectOfImage,
           FirstRecordOf<YQCourseTestSelectOfImageModel>{}},
          {"followRead", "repeat", &M::followRead, FollowReadOf{}},
      });
  return type;
}
