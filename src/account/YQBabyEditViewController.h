#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class YQBabyModel;

// The add-or-edit-child form (a stand-in until the child profiles land): no child gives the
// add form, a child the edit form on a copy of it.
class YQBabyEditViewController : public platform::ViewController {
 public:
  explicit YQBabyEditViewController(const std::shared_ptr<YQBabyModel>& baby);
  const std::shared_ptr<YQBabyModel>& baby() const { return baby_; }

 private:
  std::shared_ptr<YQBabyModel> baby_;
};
