/*
 * Builds the one shared task centre on first use; looking up a task gives null for every executor.
 */
#include "widgets/YQTaskCenter.h"

YQTaskCenter& YQTaskCenter::defaultCenter() {
  static YQTaskCenter center;
  return center;
}

void YQTaskCenter::registerTask(const std::shared_ptr<YQTask>&) {}

void YQTaskCenter::removeTask(const std::shared_ptr<YQTask>&) {}

std::shared_ptr<YQTask> YQTaskCenter::hasTaskForExecutor(const std::shared_ptr<void>&) const {
  return nullptr;
}
