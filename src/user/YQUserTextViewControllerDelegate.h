#pragma once

#include <string>

// Told by the name and signature editor after it has saved a text.
class YQUserTextViewControllerDelegate {
 public:
  virtual ~YQUserTextViewControllerDelegate() = default;
  virtual void didUserTextViewControllerEndEditingWithKey(const std::string& key,
                                                          const std::string& value) = 0;
};
