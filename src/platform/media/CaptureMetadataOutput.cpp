/*
 * Reads codes from video frames and reports them to a weakly held delegate. take() only filters
 * and queues; the costly reading happens inside the queued work, which fetches the types and
 * rectangle through the locking getters.
 */
#include "platform/media/CaptureMetadataOutput.h"

#include "platform/media/CodeReader.h"

namespace platform {

CaptureMetadataOutput::CaptureMetadataOutput() : CaptureOutput(MediaType::Video) {
  // The base class is told Video because that is what the output consumes, whereas the connection
  // names Metadata because that is what the delegate receives.
  connection_ = std::make_shared<CaptureConnection>(MediaType::Metadata);
}

void CaptureMetadataOutput::setMetadataObjectsDelegate(
    std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
    std::shared_ptr<SerialQueue> queue) {
  {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  setQueue(std::move(queue));
}

std::vector<MetadataObjectType> CaptureMetadataOutput::availableMetadataObjectTypes() const {
  if (!belongsToSession()) return {};
  using T = MetadataObjectType;
  return {T::QRCode,  T::EAN8, T::EAN13,  T::Code39, T::Code39Mod43, T::Code93,
          T::Code128, T::UPCE, T::PDF417, T::Aztec,  T::DataMatrix,  T::ITF14};
}

std::vector<MetadataObjectType> CaptureMetadataOutput::metadataObjectTypes() const {
  std::lock_guard lock(mutex_);
  return types_;
}

void CaptureMetadataOutput::setMetadataObjectTypes(std::vector<MetadataObjectType> types) {
  std::lock_guard lock(mutex_);
  types_ = std::move(types);
}

NormalizedRect CaptureMetadataOutput::rectOfInterest() const {
  std::lock_guard lock(mutex_);
  return rectOfInterest_;
}

void CaptureMetadataOutput::setRectOfInterest(const NormalizedRect& rect) {
  std::lock_guard lock(mutex_);
  rectOfInterest_ = rect;
}

void CaptureMetadataOutput::take(const SampleBufferPtr& buffer) {
  std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate;
  std::shared_ptr<CaptureConnection> connection;
  {
    std::lock_guard lock(mutex_);
    // No types are set at first, so nothing is read until setMetadataObjectTypes() is called.
    // Leaving here spares the queue work that nobody would hear about.
    if (types_.empty() || delegate_.expired()) return;
    delegate = delegate_;
    connection = connection_;
  }
  std::weak_ptr<CaptureOutput> self = shared_from_this();
  // Read on the delegate's queue, with the types and rectangle in force when it is read.
  deliver(queue(), true, [self, delegate, buffer, connection] {
    // The cast holds because self was taken from this very object.
    auto output = std::static_pointer_cast<CaptureMetadataOutput>(self.lock());
    if (!output) return;
    const auto size = buffer->formatDescription()->dimensions();
    auto objects =
        CodeReader::read(buffer->pixels().data(), size.width, size.height, buffer->bytesPerRow(),
                         output->rectOfInterest(), output->metadataObjectTypes());
    // Locked only after reading, so a delegate released in the meantime is not kept alive by the
    // work. Frames without codes cause no call.
    auto listener = delegate.lock();
    if (listener && !objects.empty()) {
      listener->captureOutputDidOutputMetadataObjects(*output, objects, *connection);
    }
  });
}

}  // namespace platform
