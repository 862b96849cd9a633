#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The settings screen: the account (mobile binding, password, cache), the application (about
// page, feedback, store rating) and sign-out. Each row's detail is read when the row is about
// to show and each row's action is chosen by its title.
class YQSysSettingViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 50;
  static constexpr double kHeaderHeight = 10;
  static constexpr const char* kAboutPath = "/syw/about";
  static constexpr const char* kReviewPath = "/WebObjects/MZStore.woa/wa/viewContentsUserReviews";

  std::string className() const override { return "YQSysSettingViewController"; }

  // The menu, section by section, built afresh at each read.
  std::vector<std::vector<std::string>> keysArray() const;
  // The about page of the application's web site for this version, on the production or the
  // test host.
  static std::string aboutURL();
  // The store's review page of the application.
  static std::string reviewURL();
  // "%.2fM": the temporary folder plus the image cache counted in whole megabytes.
  static std::string cacheSizeText();
  // Clears the image cache and the temporary folder (but the files still in use); true when
  // every deletion succeeded.
  static bool clearCaches();
  // Forgets the signed-in user everywhere, then shows the sign-in screen.
  static void signOut();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override {
    return kHeaderHeight;
  }
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override;
  void willDisplayCell(platform::TableView&, platform::TableViewCell& cell,
                       const platform::IndexPath& path) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

 private:
  std::string titleAt(const platform::IndexPath& path) const;
  void runAction(const std::string& title, const platform::IndexPath& path);
  void clearCacheAt(const platform::IndexPath& path);
  void askSignOut();
  void push(const std::shared_ptr<platform::ViewController>& screen);

  std::shared_ptr<platform::TableView> tableView_;
};
