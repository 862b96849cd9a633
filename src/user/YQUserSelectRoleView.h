#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// The card on which the user says who they are for the children: "爸爸", "妈妈" and/or "老师"
// ("爸爸" and "妈妈" exclude each other). It slides up in a window of its own over a dimmed
// screen, always starting with nothing chosen, and "确定" is its only way out: the block gets
// the roles in the order chosen, then the card slides away. The shown window keeps the card;
// once it is gone nothing does.
class YQUserSelectRoleView : public platform::View,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
 public:
  static constexpr double kWidth = 250;
  static constexpr double kRowHeight = 50;
  static constexpr double kSlideSeconds = 0.3;

  YQUserSelectRoleView();

  const std::vector<std::string>& roles() const { return roles_; }
  const std::vector<std::string>& selectRoles() const { return selectRoles_; }
  std::function<void(std::vector<std::string>)> selectedRoles;
  void setSelectedRoles(std::function<void(std::vector<std::string>)> block) {
    selectedRoles = std::move(block);
  }
  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<platform::Button>& doneButton() const { return doneButton_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  void show();
  void dismiss();
  void doneAction();

  int numberOfRowsInSection(platform::TableView&, int) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

 private:
  // Builds the table and the button once the card is owned.
  void build();
  double cardHeight() const;

  const std::vector<std::string> roles_ = {"爸爸", "妈妈", "老师"};
  std::vector<std::string> selectRoles_;
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::Button> doneButton_;
  std::shared_ptr<platform::TableView> tableView_;
};
