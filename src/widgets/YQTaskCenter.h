#pragma once

#include <memory>
#include <vector>

#include "widgets/YQTask.h"

// The process-wide registry of tasks. Its operations keep nothing yet: registering and removing
// change nothing, and no executor has a task. `tasks` stays empty (null) until an owner gives
// the centre a list; the centre never fills it.
class YQTaskCenter {
 public:
  using TaskList = std::vector<std::shared_ptr<YQTask>>;

  static YQTaskCenter& defaultCenter();

  std::shared_ptr<TaskList> tasks;

  void registerTask(const std::shared_ptr<YQTask>& task);
  void removeTask(const std::shared_ptr<YQTask>& task);
  std::shared_ptr<YQTask> hasTaskForExecutor(const std::shared_ptr<void>& executor) const;

 private:
  YQTaskCenter() = default;
};
