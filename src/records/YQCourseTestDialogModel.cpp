/*
 * Describes the dialog of a read-aloud practice, with its lines as records and a stricter reading
 * for its video address.
 */
#include "records/YQCourseTestDialogModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

namespace {
// Only a JSON text is read as an address; any other value gives none.
struct TextAddress {
  using Value = std::string;
  // Returning true with `out` left empty means no address and no error, so a missing or odd value
  // does not count as a failure.
  bool operator()(const nlohmann::json* value, std::optional<Value>& out,
                  std::string& error) const {
    // The null test must come first, as `value` is dereferenced right after it. A number such as
    // 30 ends here too.
    if (!value || !value->is_string()) return true;
    return Address{}(value, out, error);
  }
};
}  // namespace

const RecordType& YQCourseTestDialogModel::declaration() {
  using M = YQCourseTestDialogModel;
  static const auto type = RecordType::declare<M>(
      "YQCourseTestDialogModel",
      {
          {"dialogue_id", &M::dialogue_id},
          {"vid", &M::vid},
          {"cover", &M::cover},
          {"video_url_f30", "f30", &M::video_url_f30, TextAddress{}},
          {"options", &M::options, RecordListOf<YQCourseTestDialogOptionModel>{false}},
      });
  return type;
}
