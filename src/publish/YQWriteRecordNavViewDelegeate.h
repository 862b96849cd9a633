#pragma once

class YQWriteRecordNavView;

// Told the outcome of each publish call of the composer opened from the menu (text, photo and
// audio records; a video record and an abandoned composer tell nothing).
class YQWriteRecordNavViewDelegeate {
 public:
  virtual ~YQWriteRecordNavViewDelegeate() = default;
  // `success`: the answer carried a content id.
  virtual void writeRecordNavViewDidSuccessCommit(YQWriteRecordNavView&, bool success) {
    (void)success;
  }
};
