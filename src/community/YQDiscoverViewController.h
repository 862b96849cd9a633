#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The discovery tab's root: a short grouped list leading to the reading circle, the
// columnists, the messages and the code scanner. The main tab screen marks the first three
// as unread (a flag and the avatar of whoever caused the news); opening a row clears its mark.
class YQDiscoverViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  static constexpr const char* kPageName = "discover.home";
  static constexpr const char* kReaderClub = "阅读圈";
  static constexpr const char* kColumnist = "专栏";
  static constexpr const char* kMessage = "消息";
  static constexpr const char* kScan = "扫一扫";

  // One row: its title and the name of its icon.
  struct Item {
    std::string title;
    std::string image;
  };

  YQDiscoverViewController();

  // A flag reloads the list; an avatar does not (the main tab screen sets the flag first, so
  // the rows built at the next layout show both).
  bool hasUnreadMessage() const { return hasUnreadMessage_; }
  void setHasUnreadMessage(bool has);
  bool hasUnreadReaderClub() const { return hasUnreadReaderClub_; }
  void setHasUnreadReaderClub(bool has);
  bool hasUnreadColumnist() const { return hasUnreadColumnist_; }
  void setHasUnreadColumnist(bool has);
  std::optional<std::string> unreadMessageAvatar;
  std::optional<std::string> unreadReaderClubAvatar;
  std::optional<std::string> unreadColumnistAvatar;

  // The fixed rows, in sections.
  static std::vector<std::vector<Item>> items();
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

 private:
  void reloadList();
  // The mark of a row (avatar, flag), none for a row that is never marked.
  std::optional<std::pair<std::optional<std::string>, bool>> markOf(const std::string& title);

  bool hasUnreadMessage_ = false;
  bool hasUnreadReaderClub_ = false;
  bool hasUnreadColumnist_ = false;
  std::shared_ptr<platform::TableView> tableView_;
};
