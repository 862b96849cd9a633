#pragma once

class YQWriteRecordNavView;

// Told each time the composer opened from the menu publishes a record itself.
class YQWriteRecordNavViewDelegeate {
 public:
  virtual ~YQWriteRecordNavViewDelegeate() = default;
  // `success`: the answer carried a content id.
  virtual void writeRecordNavViewDidSuccessCommit(YQWriteRecordNavView&, bool success) {
    (void)success;
  }
};
