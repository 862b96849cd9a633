#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"

// A channel's theory screen (a stand-in until the theory screen lands): it shows the theory's
// name as its title.
class YQClassroomCourseTheroyViewController : public platform::ViewController {
 public:
  explicit YQClassroomCourseTheroyViewController(std::optional<std::string> channelId);
  const std::optional<std::string>& channelId() const { return channelId_; }

  std::optional<std::string> channel_theroy_name;
  std::optional<std::string> channel_course_stage;
  std::optional<platform::Color> backgroundColor;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  std::optional<std::string> channelId_;
};
