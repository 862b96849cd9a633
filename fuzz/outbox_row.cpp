// A stored outbox row, as an account's outbox reads it at a start or a sign-in: the database's
// text column (or the row's JSON itself), the row's fields and step, and the identity each kind
// tells from the fields.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzHome.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQDBObject.h"
#include "records/YQBabyModel.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "service/YQOutboxKinds.h"
#include "service/YQOutboxRow.h"

namespace {
void readRow(const nlohmann::json& stored) {
  static const auto kinds = YQOutboxKinds::all();
  auto row = YQOutboxRow::read(stored, "1001");
  if (!row) return;
  for (const auto& kind : kinds) (void)kind.identity(row->fields);
  (void)row->toJSON().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  // The kinds' records are known to the archiver, as in the application.
  YQBabyModel::declaration();
  YQCommentModel::declaration();
  YQContentDetailModel::declaration();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (auto object = YQDBManager::decodeObject(bytes)) readRow(object->value());
  readRow(nlohmann::json::parse(bytes, nullptr, false));
  return 0;
}
