/*
 * Keeps handlers under ids that grow by one, so the map's key order is the order of adding, and
 * runs them from a copy.
 */
#include "platform/media/RemoteCommand.h"

#include <vector>

namespace platform {

RemoteCommand::TargetId RemoteCommand::addTarget(Handler handler) {
  const auto id = next_++;
  targets_[id] = std::move(handler);
  return id;
}

void RemoteCommand::removeTarget(TargetId id) { targets_.erase(id); }

RemoteCommand::Status RemoteCommand::invoke() {
  if (!enabled_ || targets_.empty()) return Status::CommandFailed;
  std::vector<Handler> handlers;  // a handler may remove targets
  for (auto& [id, handler] : targets_) handlers.push_back(handler);
  Status status = Status::CommandFailed;
  // Each answer replaces the one before: Success followed by CommandFailed gives CommandFailed. An
  // empty handler counts as CommandFailed.
  for (auto& handler : handlers) status = handler ? handler() : Status::CommandFailed;
  return status;
}

}  // namespace platform
