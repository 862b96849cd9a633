/*
 * Shows a list of channels under a title button and reports the one that is picked. The channels
 * arrive through the constructor and the list is not changed afterwards; the table asks this
 * controller for its rows and passes taps back to it. A tap on a row stores the channel, tells the
 * delegate and closes the screen, while the title button just closes it. The table and the button
 * are built on first use, and both need the controller to be held by a shared_ptr by then.
 */
#include "classroom/YQSelectBabyAgeViewController.h"

#include "classroom/YQChannelDropdownCell.h"
#include "classroom/YQChannelTitleButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "records/YQChannelModel.h"

YQSelectBabyAgeViewController::YQSelectBabyAgeViewController(
    std::vector<std::shared_ptr<YQChannelModel>> channels)
    : channels_(std::move(channels)) {}

const std::shared_ptr<platform::TableView>& YQSelectBabyAgeViewController::tableView() {
  // shared_from_this() throws while no shared_ptr owns the controller, so this getter cannot be
  // used from the constructor. The same holds for channelDropdown(), and for setSelectedChannel(),
  // which goes through it.
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<YQSelectBabyAgeViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    tableView_->setBackgroundColor(kListColor);
  }
  return tableView_;
}

const std::shared_ptr<platform::Button>& YQSelectBabyAgeViewController::channelDropdown() {
  if (!channelDropdown_) {
    channelDropdown_ = YQChannelTitleButton::make("classroom-dropdown-up");
    channelDropdown_->setName("channel-dropdown");
    channelDropdown_->addTarget(
        std::static_pointer_cast<YQSelectBabyAgeViewController>(shared_from_this()),
        &YQSelectBabyAgeViewController::buttonAction, platform::ControlEventTouchUpInside);
  }
  return channelDropdown_;
}

// Works before the view is loaded, because the title button is created on demand. This is the one
// place that writes a channel into the title, so the presenter has to call it if the title is to
// name a channel before the first choice.
void YQSelectBabyAgeViewController::setSelectedChannel(std::shared_ptr<YQChannelModel> channel) {
  selectedChannel_ = std::move(channel);
  updateChannelDropdown();
}

void YQSelectBabyAgeViewController::updateChannelDropdown() {
  YQChannelTitleButton::setChannel(*channelDropdown(), selectedChannel_, platform::Color::white());
}

void YQSelectBabyAgeViewController::buttonAction(platform::Control&) { dismiss(true); }

void YQSelectBabyAgeViewController::viewDidLoad() {
  navigationItem()->setTitleView(channelDropdown());
  auto root = view();
  root->addSubview(tableView());
  tableView()->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(root); });
  // The identifier must stay the one cellForRowAtIndexPath dequeues with, because that method
  // casts the row to this class without a check.
  tableView()->registerCellClass<YQChannelDropdownCell>(YQChannelDropdownCell::reuseIdentifier());
}

void YQSelectBabyAgeViewController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->navigationBar()->setBarTintColor(kListColor);
}

int YQSelectBabyAgeViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(channels_.size());
}

platform::TableViewCellPtr YQSelectBabyAgeViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  auto cell = std::static_pointer_cast<YQChannelDropdownCell>(
      table.dequeueReusableCell(YQChannelDropdownCell::reuseIdentifier(), path));
  // A null entry still gets a row, with an empty name and the placeholder picture. Both picture
  // and text are set in either case, so a recycled row keeps nothing of its former channel.
  const auto& channel = channels_[path.row()];
  platform::ImageLoader::shared().setImage(cell->imageView(),
                                           channel ? channel->icon_img : std::nullopt,
                                           platform::Image::named("classroom-channel-icon"));
  cell->textLabel()->setText(channel ? channel->channel_name.value_or("") : "");
  return cell;
}

void YQSelectBabyAgeViewController::didSelectRowAtIndexPath(platform::TableView&,
                                                            const platform::IndexPath& path) {
  // With three channels, rows 0 to 2 pass and -1 or 3 are ignored, leaving the screen open.
  if (path.row() < 0 || path.row() >= static_cast<int>(channels_.size())) return;
  setSelectedChannel(channels_[path.row()]);
  // The selection is stored before the delegate is told, so an owner that reads selectedChannel()
  // during the call already sees the new value. If the owner is gone, the screen still closes.
  if (auto owner = delegate.lock()) owner->selectBabyAgeChannel(selectedChannel_);
  dismiss(true);
}
