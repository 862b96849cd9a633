#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQUserModel.h"
#include "user/YQUserTextViewControllerDelegate.h"

class YQPixelImage;
class YQUserApi;

// "个人资料": the signed-in user's avatar, name, roles, place and signature, each saved as
// soon as it is changed. The screen keeps its own copy of the user: a change is written into
// it and sent from it, the reply replaces it, and a failed save puts it back as it was.
class YQUserProfileViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public platform::ImagePickerControllerDelegate,
                                    public YQUserTextViewControllerDelegate {
 public:
  static constexpr const char* kPageName = "user.profile";
  static constexpr double kAvatarMaxWidth = 90;
  static constexpr const char* kAvatar = "头像";
  static constexpr const char* kUserName = "用户名";
  static constexpr const char* kRole = "我是";
  static constexpr const char* kPlace = "所在地";
  static constexpr const char* kSignature = "个性签名";
  static constexpr const char* kTextCellIdentifier = "TextCell";

  YQUserProfileViewController();
  ~YQUserProfileViewController() override;

  const std::shared_ptr<YQUserModel>& user() const { return user_; }
  // The picture picked last on this screen, as the avatar row shows it.
  const platform::ImagePtr& avatarImage() const { return avatarImage_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  // The row titles by section.
  static std::vector<std::vector<std::string>> keysArray();
  // What a row shows on its right for the user.
  static std::string roleText(const YQUserModel& user);
  static std::string placeText(const YQUserModel& user);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void checkCaptureAccessForCamera();
  void showPickerControllerWithType(platform::ImagePickerSource type);
  void imagePickerDidFinishPicking(platform::ImagePickerController& picker,
                                   const platform::PickedMedia& media) override;
  void didUserTextViewControllerEndEditingWithKey(const std::string& key,
                                                  const std::string& value) override;

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath& path) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override;
  platform::ViewPtr viewForHeaderInSection(platform::TableView&, int) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;

 private:
  std::shared_ptr<YQUserProfileViewController> self();
  void uploadAvatar();
  void openEditor(const std::string& key);
  void chooseRoles();
  void chooseAddress();
  void addressSelected(const nlohmann::json& userInfo);
  // The reply of an avatar, role or place save: stored and shown; after a failure the copy
  // goes back to `before` (and the avatar row to the saved picture).
  void requestDone(const std::shared_ptr<YQUserModel>& reply,
                   const std::shared_ptr<YQUserModel>& before, bool avatar);
  std::function<void(std::shared_ptr<YQUserModel>)> saveDone(std::shared_ptr<YQUserModel> before,
                                                             bool avatar);

  std::shared_ptr<YQUserApi> api_;
  std::shared_ptr<YQUserModel> user_;
  std::shared_ptr<YQPixelImage> avatarPixels_;
  platform::ImagePtr avatarImage_;
  std::shared_ptr<platform::TableView> tableView_;
};
