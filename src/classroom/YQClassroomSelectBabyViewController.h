/*
 * Declares a page that serves as its own table's data source and delegate, so the loaded list, the
 * mark and the row callbacks share one object. Loading sets the list and the mark, the callbacks
 * read them, and leaving reports the mark.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classroom/YQClassroomSelectBabyViewControllerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class YQBabyApi;
class YQBabyModel;
namespace platform {
class BarButtonItem;
}

// The child-switching list: the children as large avatar rows with the current child marked,
// then an add row. Leaving by the back item or a child's row tells the delegate the marked
// child; the list itself changes nothing at the service.
class YQClassroomSelectBabyViewController : public platform::ViewController,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate {
 public:
  static constexpr const char* kPageName = "course.changeBaby";
  // Used for every row, the add row included.
  static constexpr double kRowHeight = 175;

  YQClassroomSelectBabyViewController();
  // Defined in the source file, where YQBabyApi is a complete type, as destroying the unique_ptr
  // to it requires.
  ~YQClassroomSelectBabyViewController() override;

  // Held weakly, so the page does not keep its listener alive; a listener that is gone is skipped.
  std::weak_ptr<YQClassroomSelectBabyViewControllerDelegate> delegate;
  const std::optional<std::vector<std::shared_ptr<YQBabyModel>>>& babies() const { return babies_; }
  const std::shared_ptr<YQBabyModel>& selectedBaby() const { return selectedBaby_; }
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::BarButtonItem>& backItem();

  void loadBabies();
  void backAction();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

  std::string className() const override { return "YQClassroomSelectBabyViewController"; }

 private:
  int babyCount() const;

  // No value before the first answer and after a failed load; an empty vector means an answer
  // without children.
  std::optional<std::vector<std::shared_ptr<YQBabyModel>>> babies_;
  // Null while no child is known. Each answered load sets it anew, replacing the earlier mark.
  std::shared_ptr<YQBabyModel> selectedBaby_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::BarButtonItem> backItem_;
  std::unique_ptr<YQBabyApi> babyApi_;
};
