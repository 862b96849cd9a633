// Archives read back from the key/object database and the settings: the database's text
// column, the archive bytes inside it and the records they restore.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHome.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQDBObject.h"
#include "platform/base/Archiver.h"
#include "platform/base/Text.h"
#include "records/YQBabyModel.h"
#include "records/YQContentModel.h"
#include "records/YQCourseMapModel.h"
#include "records/YQUserModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  // Every record type below is known to the archiver, as in the application.
  YQBabyModel::declaration();
  YQContentModel::declaration();
  YQCourseMapModel::declaration();
  YQUserModel::declaration();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (auto object = YQDBObject::unarchive(bytes)) {
    (void)platform::Text::describe(object->value());
    (void)object->archivedData();
  }
  if (auto object = YQDBManager::decodeObject(bytes)) (void)object->archivedData();
  (void)YQUserModel::fromArchive(bytes);
  (void)YQBabyModel::listFromArchive(bytes);
  (void)YQContentModel::fromArchive(bytes);
  (void)YQCourseMapModel::fromArchive(bytes);
  return 0;
}
