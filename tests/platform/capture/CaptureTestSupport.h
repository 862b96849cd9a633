/*
 * Records what capture outputs hand to their delegates, so a test can look at it later from its
 * own thread. A collector must be built with the same serial queue that is registered with the
 * output. Callbacks append under a mutex, the list getters copy under it, and an atomic flag notes
 * a callback that came from elsewhere. The permission helper belongs before a test's first use of
 * a device.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/CaptureDataOutput.h"
#include "platform/media/CaptureMetadataOutput.h"
#include "platform/media/CaptureSession.h"

namespace capturetest {

// Keeps what an output delivers, and whether it came on the queue given with it.
class BufferCollector : public platform::CaptureSampleBufferDelegate {
 public:
  explicit BufferCollector(std::shared_ptr<platform::SerialQueue> queue)
      : queue_(std::move(queue)) {}
  void captureOutputDidOutputSampleBuffer(platform::CaptureOutput&,
                                          const platform::SampleBufferPtr& buffer,
                                          platform::CaptureConnection& connection) override {
    std::lock_guard lock(mutex_);
    // The flag is set here and cleared nowhere, so one stray buffer marks the collector for good,
    // and a test can check it once at the end.
    if (!queue_->isCurrent() || platform::isMainThread()) offQueue_ = true;
    buffers_.push_back(buffer);
    kinds_.push_back(connection.mediaType());
  }
  std::vector<platform::SampleBufferPtr> buffers() const {
    std::lock_guard lock(mutex_);
    return buffers_;
  }
  bool offQueue() const { return offQueue_; }
  // Waits for what its queue still holds.
  void drain() { queue_->sync([] {}); }

 private:
  std::shared_ptr<platform::SerialQueue> queue_;
  mutable std::mutex mutex_;
  std::vector<platform::SampleBufferPtr> buffers_;
  std::vector<platform::MediaType> kinds_;
  std::atomic<bool> offQueue_{false};
};

// Keeps the objects of one callback together as one entry: the outer size counts callbacks, and
// back() is the newest. Replace the collector to start again from nothing.
class CodeCollector : public platform::CaptureMetadataOutputObjectsDelegate {
 public:
  explicit CodeCollector(std::shared_ptr<platform::SerialQueue> queue) : queue_(std::move(queue)) {}
  void captureOutputDidOutputMetadataObjects(platform::CaptureOutput&,
                                             const std::vector<platform::MetadataObject>& objects,
                                             platform::CaptureConnection&) override {
    std::lock_guard lock(mutex_);
    if (!queue_->isCurrent()) offQueue_ = true;
    deliveries_.push_back(objects);
  }
  std::vector<std::vector<platform::MetadataObject>> deliveries() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
  }
  bool offQueue() const { return offQueue_; }

 private:
  std::shared_ptr<platform::SerialQueue> queue_;
  mutable std::mutex mutex_;
  std::vector<std::vector<platform::MetadataObject>> deliveries_;
  std::atomic<bool> offQueue_{false};
};

// Changes the shared Permissions object, not a copy, so it holds beyond the calling test's own
// objects.
inline void allowCameraAndMicrophone() {
  platform::Permissions::shared().setCamera(platform::AuthorizationStatus::Authorized);
  platform::Permissions::shared().setMicrophone(platform::AuthorizationStatus::Authorized);
}

}  // namespace capturetest
