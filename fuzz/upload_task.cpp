// The upload queue's stored tasks, read back from the key/object database at start: a task
// read from any bytes names a file inside the temporary folder (or none), stands at one named
// step, and archives again to the same task at the same step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHome.h"
#include "foundation/YQDBObject.h"
#include "platform/base/Folders.h"
#include "publish/YQUploadTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto object = YQDBObject::unarchive(bytes);
  if (!object) return 0;
  auto task = object->record<YQUploadTask>();
  if (!task) return 0;
  const auto file = task->fileURL();
  if (!file.empty() && file.parent_path() != platform::Folders::temporary()) __builtin_trap();
  (void)task->copy();
  auto again = YQDBObject::unarchive(YQDBObject(task).archivedData());
  if (*YQUploadTask::stageName(task->stage) == '\0') __builtin_trap();
  auto back = again ? again->record<YQUploadTask>() : nullptr;
  if (!back || back->fileName() != task->fileName() || back->stage != task->stage ||
      back->files() != task->files()) {
    __builtin_trap();
  }
  return 0;
}
