#pragma once

// What a screen does when its editing mode's items are tapped (see YQTableEditMode).
class YQTableEditModeDelegate {
 public:
  virtual ~YQTableEditModeDelegate() = default;
  // The delete item of the navigation bar: checks what it must, then enters editing.
  virtual void deleteAction() = 0;
  // "取消": leaves editing.
  virtual void cancelAction() = 0;
  // "删除" was confirmed: deletes the rows of YQTableEditMode::selectedRows().
  virtual void deleteSelectedRows() = 0;
};
