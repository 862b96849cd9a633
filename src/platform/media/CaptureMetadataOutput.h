#pragma once

#include <memory>
#include <vector>

#include "platform/media/CaptureOutput.h"
#include "platform/media/MetadataObject.h"

namespace platform {

class CaptureMetadataOutput;

// Hears the codes a metadata output read, on the queue given with it.
class CaptureMetadataOutputObjectsDelegate {
 public:
  virtual ~CaptureMetadataOutputObjectsDelegate() = default;
  virtual void captureOutputDidOutputMetadataObjects(CaptureOutput& output,
                                                     const std::vector<MetadataObject>& objects,
                                                     CaptureConnection& connection) = 0;
};

// Reads codes in the camera's frames (zxing-cpp): the types asked for, inside the rectangle of
// interest (the whole frame at first). Every frame in which codes are read delivers them, so a
// code that stays in view comes again and again until its owner stops the session. Frames that
// come while the last is still being read are skipped.
class CaptureMetadataOutput : public CaptureOutput {
 public:
  CaptureMetadataOutput();

  void setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
                                  std::shared_ptr<SerialQueue> queue);
  // Every type it can read once it belongs to a session; nothing before.
  std::vector<MetadataObjectType> availableMetadataObjectTypes() const;
  std::vector<MetadataObjectType> metadataObjectTypes() const;
  void setMetadataObjectTypes(std::vector<MetadataObjectType> types);
  NormalizedRect rectOfInterest() const;
  void setRectOfInterest(const NormalizedRect& rect);

 protected:
  void take(const SampleBufferPtr& buffer) override;

 private:
  std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
  std::vector<MetadataObjectType> types_;
  NormalizedRect rectOfInterest_;
};

using CaptureMetadataOutputPtr = std::shared_ptr<CaptureMetadataOutput>;

}  // namespace platform
