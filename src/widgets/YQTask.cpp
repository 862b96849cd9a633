#include "widgets/YQTask.h"

namespace {
constexpr const char* kTypeKey = "type";

// Tasks can be unarchived as soon as the program that uses them runs.
const bool registered = [] {
  platform::Archiver::registerClass<YQTask>();
  return true;
}();
}  // namespace

nlohmann::json YQTask::encodeFields() const { return {{kTypeKey, type}}; }

void YQTask::decodeFields(const nlohmann::json& fields) {
  const auto found = fields.find(kTypeKey);
  type = found != fields.end() && found->is_number_integer() ? found->get<long long>() : 0;
  registerPerson.reset();
  executor.reset();
  userInfo = nullptr;
}
