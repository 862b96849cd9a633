#include "publish/YQUploadManager.h"

#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {
std::unique_ptr<YQUploadManager>& instance() {
  static std::unique_ptr<YQUploadManager> shared;
  return shared;
}
}  // namespace

YQUploadManager& YQUploadManager::manager() {
  if (!instance()) instance() = std::make_unique<YQUploadManager>();
  return *instance();
}

void YQUploadManager::resetForTesting() { instance().reset(); }

YQUploadManager::YQUploadManager() = default;
YQUploadManager::~YQUploadManager() = default;

void YQUploadManager::addUploadTask(const YQUploadTaskPtr&) {}
void YQUploadManager::startUploadTask() { ++startCount_; }
void YQUploadManager::showTaskHud() { ++showTaskHudCount_; }
void YQUploadManager::hideTaskHud() { ++hideTaskHudCount_; }

std::vector<YQUploadTaskPtr> YQUploadManager::uploadTasks() { return {}; }
YQUploadTaskPtr YQUploadManager::currentTask() { return {}; }
