/*
 * Declares a controller that is both data source and delegate of its own table, so rows, heights
 * and taps are handled in one object. The selected channel is its only state that changes after
 * the views are built.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classroom/YQChannelDropdownCell.h"
#include "classroom/YQSelectBabyAgeViewControllerDelegate.h"
#include "platform/ui/Color.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQChannelModel;
namespace platform {
class Button;
class Control;
}  // namespace platform

// The age-channel drop-down: a list in one colour of every age channel with its round picture,
// under a title naming the selected channel. A row reports its channel to the delegate and
// closes the list; the title closes it without a choice.
class YQSelectBabyAgeViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
 public:
  static inline const platform::Color kListColor = YQChannelDropdownCell::kListColor;
  // Returned for each row, so a height does not depend on the channel's name or picture.
  static constexpr double kRowHeight = 50;

  // The vector is taken by value: later changes to the caller's vector do not reach this screen,
  // though the channel objects are shared.
  explicit YQSelectBabyAgeViewController(std::vector<std::shared_ptr<YQChannelModel>> channels);

  // Weak, so the list does not keep its owner alive; it is locked at the moment of the choice.
  std::weak_ptr<YQSelectBabyAgeViewControllerDelegate> delegate;
  const std::vector<std::shared_ptr<YQChannelModel>>& channels() const { return channels_; }
  const std::shared_ptr<YQChannelModel>& selectedChannel() const { return selectedChannel_; }
  void setSelectedChannel(std::shared_ptr<YQChannelModel> channel);
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::Button>& channelDropdown();
  void buttonAction(platform::Control& sender);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  std::string className() const override { return "YQSelectBabyAgeViewController"; }

 private:
  void updateChannelDropdown();

  std::vector<std::shared_ptr<YQChannelModel>> channels_;
  // Null until setSelectedChannel() gives it a channel.
  std::shared_ptr<YQChannelModel> selectedChannel_;
  // This and the button stay null until their getters first run, so use tableView() and
  // channelDropdown() rather than the fields.
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> channelDropdown_;
};
