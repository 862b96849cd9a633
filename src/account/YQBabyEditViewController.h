#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/YQDatePicker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "service/YQOutboxKinds.h"

class YQBabyApi;
class YQBabyModel;
class YQBabyQuestionPresenting;
class YQPixelImage;
class YQQuestionModel;
namespace platform {
class Button;
class Control;
}  // namespace platform

// Records a new child or changes one: avatar photo, name, birthday and sex. The result reaches
// the application through the child notifications; for a child whose reading stage is not set
// the form offers the questionnaire and runs its questions. It leaves by popping itself.
class YQBabyEditViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public YQDatePickerDelegate,
                                 public platform::ImagePickerControllerDelegate {
 public:
  using Text = std::optional<std::string>;
  static constexpr const char* kPageName = "baby.edit";
  // Posted by the outbox when the child is stored, whether or not the form is still there.
  static constexpr const char* kAddNotification = YQOutboxKinds::kBabyAddedNotification;
  static constexpr const char* kInfoChangeNotification = "com.syw.babyInfoChangeNotification";
  static constexpr double kRowHeight = 50;
  // An add goes through the account's outbox (YQOutbox): one whose answer was lost is confirmed
  // among the user's children, whether or not the form is still there.
  static constexpr const char* kCheckingMessage = YQOutboxKinds::kBabyCheckingMessage;
  static constexpr const char* kCannotTellMessage = YQOutboxKinds::kBabyCannotTellMessage;

  // nil: add mode on a new record; a child: edit mode on a copy of it.
  explicit YQBabyEditViewController(const std::shared_ptr<YQBabyModel>& baby);
  ~YQBabyEditViewController() override;

  const std::shared_ptr<YQBabyModel>& babyModel() const { return babyModel_; }
  void setBabyModel(const std::shared_ptr<YQBabyModel>& baby);
  // Add mode until an add is confirmed; the form then works on the added child.
  bool addBaby() const { return addBaby_; }
  const std::shared_ptr<YQPixelImage>& avatar() const { return avatar_; }
  bool isAvatarHadUpload() const { return isAvatarHadUpload_; }
  std::vector<std::map<std::string, std::string>> keysArray() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void doneAction(platform::Control& sender);
  void saveEdit();
  void checkBabyForStageTest(const std::shared_ptr<YQBabyModel>& baby, const Text& needQstnaire);
  void loadBabyQuestion();
  void showQuestionView();
  void commitBabyQuestionWithAnswerKey(const std::string& key, const std::string& option);
  void setupButtonTitle();
  void enableDoneButton();
  void addObserver();
  void checkCaptureAccessForCamera();
  void showPickerControllerWithType(platform::ImagePickerSource type);
  void imagePickerDidFinishPicking(platform::ImagePickerController& picker,
                                   const platform::PickedMedia& media) override;
  void datePicker(YQDatePicker& picker, double date) override;

  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::Button>& doneButton();
  const std::shared_ptr<platform::View>& tableFooterView();
  const std::shared_ptr<YQDatePicker>& datePicker();
  const std::shared_ptr<YQBabyQuestionPresenting>& questionView();

  int numberOfSectionsInTableView(platform::TableView&) override { return 2; }
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath& path) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

 private:
  std::weak_ptr<YQBabyEditViewController> weakSelf();
  std::shared_ptr<YQBabyEditViewController> strongSelf();
  // The record's fields as the rows change them; each change re-evaluates the button.
  void setName(const std::string& name);
  void setSex(const std::string& sex);
  void setBirthday(double date);
  void showAvatarSheet();
  void uploadAvatarThenSave();
  void sendAdd();
  // `keepEdits`: the form changed since it was sent, and stays as the added child's edit.
  void finishAdd(const std::shared_ptr<YQBabyModel>& baby, const Text& needQstnaire,
                 bool keepEdits = false);
  void finishUpdate(const std::shared_ptr<YQBabyModel>& baby);
  void finishSave();
  void showStageOffer();
  void popSelf();

  std::shared_ptr<YQBabyModel> babyModel_;
  bool addBaby_;
  std::shared_ptr<YQPixelImage> avatar_;
  platform::ImagePtr avatarImage_;  // the picked photo as the avatar row shows it
  bool isAvatarHadUpload_ = false;
  bool saving_ = false;     // while a save or the first question is on its way
  bool observing_ = false;  // the button follows the record from the view's load
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> doneButton_;
  std::shared_ptr<platform::View> tableFooterView_;
  std::shared_ptr<YQDatePicker> datePicker_;
  std::shared_ptr<YQBabyQuestionPresenting> questionView_;
  std::shared_ptr<YQQuestionModel> question_;
  std::shared_ptr<YQBabyApi> api_;
};
