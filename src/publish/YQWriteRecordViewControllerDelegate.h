#pragma once

class YQWriteRecordViewController;

// Told the outcome of the composer's own publish call (text, photo and audio records).
class YQWriteRecordViewControllerDelegate {
 public:
  virtual ~YQWriteRecordViewControllerDelegate() = default;
  // `success`: the service answered with the new content's id.
  virtual void writeRecordViewController(YQWriteRecordViewController& composer, bool success) {
    (void)composer, (void)success;
  }
};
