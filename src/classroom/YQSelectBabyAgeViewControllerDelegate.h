#pragma once

#include <memory>

class YQChannelModel;

// Told the age channel chosen in the drop-down, before the drop-down closes.
class YQSelectBabyAgeViewControllerDelegate {
 public:
  virtual ~YQSelectBabyAgeViewControllerDelegate() = default;
  virtual void selectBabyAgeChannel(const std::shared_ptr<YQChannelModel>& channel) = 0;
};
