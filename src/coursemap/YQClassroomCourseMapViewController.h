#pragma once

#include <memory>
#include <optional>
#include <string>

#include "course/YQClassroomCoursePageViewControllerDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/ViewController.h"

class YQBabyApi;
class YQBabyModel;
class YQBabyQuestionView;
class YQBabyQuestionnaire;
class YQClassroomAddBabyOverlayView;
class YQClassroomApi;
class YQClassroomCourseMapAvatarView;
class YQClassroomCourseMapCell;
class YQClassroomCourseMapChangeBabyView;
class YQClassroomCourseMapConfig;
class YQClassroomCourseMapGuideView;
class YQCourseAttachmentModel;
class YQCourseMapCourseModel;
class YQCourseMapModel;

// The classroom tab's root: the current child's channel as a column of pictures with a node
// per course (the latest on top), then the theory node and the channel's footer. It decides
// what each node shows and opens, leads a child without a channel through the reading-stage
// questionnaire, switches the current child, and shows a demonstration map under an
// add-child overlay while the family has no child. It loads nothing by itself: the main tab
// screen calls reloadBabyCourse() once it knows the children.
class YQClassroomCourseMapViewController : public platform::ViewController,
                                           public platform::CollectionViewDataSource,
                                           public platform::CollectionViewDelegateFlowLayout,
                                           public platform::EmptyDataSetSource,
                                           public platform::EmptyDataSetDelegate,
                                           public YQClassroomCoursePageViewControllerDelegate {
 public:
  static constexpr const char* kBabyDefaultChangeNotification =
      "com.syw.babyDefaultChangeNotification";
  static constexpr const char* kLocalTable = "YQClassroomCourseMapViewController";
  static constexpr const char* kPageName = "course.courseMap";
  static constexpr double kRefreshDelay = 0.3;
  static constexpr double kBounceDelay = 0.3;

  YQClassroomCourseMapViewController();
  ~YQClassroomCourseMapViewController() override;

  // Re-reads the current child and the children, then loads the course map again.
  void reloadBabyCourse();
  void coursePageViewControllerDidCourseUpdate(YQClassroomCoursePageViewController&) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void setupViews();
  void updateBabyView();
  void loadCourseMap();
  void updateCurrentBaby(const std::shared_ptr<YQBabyModel>& baby);
  // The questionnaire of the current child, and an answer to its question on screen.
  void loadBabyQuestion();
  void commitBabyQuestionWithAnswerKey(const std::string& key, const std::string& option);
  void reloadData();
  void reloadCurrentCourseCell();
  void judgeAndDisPlayCourseMapGuideView();
  static std::shared_ptr<YQCourseMapModel> fakeCourseMap();
  void showAddBabyView();
  void dismissAddBabyView();
  void saveCourseMapToLocal();
  void loadCourseMapFromLocal();

  // Node rules.
  void didSelectedCourse(const std::shared_ptr<YQCourseMapCourseModel>& course, bool hasMission,
                         const platform::IndexPath& indexPath);
  void didSelectedChannelTheory();
  void didSelectedAttachWithCourse(const std::shared_ptr<YQCourseMapCourseModel>& course,
                                   const platform::IndexPath& indexPath);
  void displayCourseVCWithCourse(const std::shared_ptr<YQCourseMapCourseModel>& course,
                                 bool hasMission);
  void showCourseLockedViewWithTipText(const std::optional<std::string>& tip);
  void showAttachView(const std::shared_ptr<YQCourseAttachmentModel>& attach);

  // State.
  const std::shared_ptr<platform::CollectionView>& collectionView();
  const std::shared_ptr<YQClassroomCourseMapAvatarView>& avatarView();
  const std::shared_ptr<YQClassroomCourseMapChangeBabyView>& babyView();
  const std::shared_ptr<platform::View>& maskView();
  const std::shared_ptr<YQClassroomAddBabyOverlayView>& addBabyView();
  const std::shared_ptr<YQBabyQuestionView>& questionView();
  const std::shared_ptr<YQBabyQuestionnaire>& questionnaire();
  const std::shared_ptr<YQClassroomCourseMapConfig>& mapConfig();
  const std::shared_ptr<YQCourseMapModel>& courseMap() const { return courseMap_; }
  const std::shared_ptr<YQBabyModel>& currentBaby() const { return currentBaby_; }

  // Collection.
  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(
      platform::CollectionView&, const std::string& kind, const platform::IndexPath&) override;
  void willDisplayCell(platform::CollectionView&, platform::CollectionViewCell&,
                       const platform::IndexPath&) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                                       platform::CollectionViewFlowLayout&,
                                                       const platform::IndexPath&) override;
  std::optional<platform::Size> referenceSizeForFooterInSection(platform::CollectionView&,
                                                                platform::CollectionViewFlowLayout&,
                                                                int) override;

  // Empty state.
  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> descriptionForEmptyDataSet(
      platform::ScrollView&) override;
  void emptyDataSetDidTapView(platform::ScrollView&, platform::View&) override;

  std::string className() const override { return "YQClassroomCourseMapViewController"; }

 private:
  std::weak_ptr<YQClassroomCourseMapViewController> weakSelf();
  int courseCount() const;
  std::shared_ptr<YQCourseMapCourseModel> courseAt(int index) const;
  std::optional<int> indexOfCourse(const std::optional<std::string>& courseId) const;
  // The cell of an item while it is on screen; none for one outside the visible rectangle.
  std::shared_ptr<YQClassroomCourseMapCell> visibleCell(int item);
  void push(const std::shared_ptr<platform::ViewController>& screen);
  YQClassroomApi& classroomApi();
  YQBabyApi& babyApi();

  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<YQClassroomCourseMapAvatarView> avatarView_;
  std::shared_ptr<YQClassroomCourseMapChangeBabyView> babyView_;
  std::shared_ptr<platform::View> maskView_;
  std::shared_ptr<YQClassroomAddBabyOverlayView> addBabyView_;
  std::shared_ptr<YQBabyQuestionnaire> questionnaire_;
  std::shared_ptr<YQClassroomCourseMapConfig> mapConfig_;
  std::shared_ptr<YQCourseMapModel> courseMap_;
  std::shared_ptr<YQBabyModel> currentBaby_;
  std::unique_ptr<YQClassroomApi> classroomApi_;
  std::unique_ptr<YQBabyApi> babyApi_;
  // Only the answer to the latest map load counts.
  unsigned long long mapLoad_ = 0;
  // The guide on screen, so that a later load shows no second one.
  std::weak_ptr<YQClassroomCourseMapGuideView> guide_;
};
