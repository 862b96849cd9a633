/*
 * Declares a view controller that is at once the data source and delegate of a table and the
 * delegate of its video player. Its state falls into three groups: the channel's model and course
 * list with their paging cursor, the optional grouping into sections, and the view pointers
 * together with the inline video. Callers read that state through const accessors, while the
 * fetching, caching and regrouping steps stay private. Only the three optional settings near the
 * top can be written from outside.
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "course/YQInlineVideo.h"
#include "foundation/YQPagedLoading.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiVideoPlayer.h"
#include "records/YQChannelTheoryCourseModel.h"
#include "records/YQChannelTheoryModel.h"

// Names are enough here: the api object and the two views are held through shared_ptr, which
// accepts an incomplete type. Code that creates one or calls into it has to include the full
// header.
class YQClassroomApi;
class YQClassroomCourseTheroyCourseCell;
class YQNavTitleScrollView;
class YQShareAppView;

// The reading method behind a channel: an introduction video, the description, the book list
// as a web page, and the channel's courses (grouped by month stage when the service says so).
// The channel left last is kept, so the next visit shows it at once and refreshes later.
class YQClassroomCourseTheroyViewController : public platform::ViewController,
                                              public platform::TableViewDataSource,
                                              public platform::TableViewDelegate,
                                              public DUDurodiVideoPlayerDelegate {
 public:
  // The text is close to the class name but lacks its "View". Data saved under this name can be
  // found again only under exactly this spelling, so tidying it would cut off what is already
  // stored.
  static constexpr const char* kCacheTable = "YQClassroomCourseTheroyController";
  static constexpr const char* kPageName = "course.channelTheory";
  static constexpr double kRefreshDelay = 5;
  static constexpr double kBookListPause = 2;

  // Courses are held by shared pointer, so a section can point at the same model objects as the
  // flat list without copying them.
  struct Section {
    std::string title;
    std::vector<std::shared_ptr<YQChannelTheoryCourseModel>> courses;
  };

  // Being explicit, it keeps a bare optional string from turning into a controller by accident.
  // The id may be absent.
  explicit YQClassroomCourseTheroyViewController(std::optional<std::string> channelId);
  ~YQClassroomCourseTheroyViewController() override;
  const std::optional<std::string>& channel_id() const { return channel_id_; }

  // Plain fields with no setter: assigning one runs no code, so a view that already exists does
  // not follow the change by itself.
  std::optional<std::string> channel_theroy_name;
  std::optional<std::string> channel_course_stage;
  std::optional<platform::Color> backgroundColor;

  const std::shared_ptr<YQChannelTheoryModel>& theoryModel() const { return theoryModel_; }
  const std::vector<std::shared_ptr<YQChannelTheoryCourseModel>>& courses() const {
    return courses_;
  }
  // Reads the cursor straight from pages_, so there is no second copy of the page number to keep
  // in step.
  const std::string& currentPage() const { return pages_.cursorText(); }
  bool sortByStage() const { return sortByStage_; }
  // No value and an empty list are two different states, so test the optional before reading it.
  const std::optional<std::vector<Section>>& allSections() const { return allSections_; }
  // The delegate's videoPlayer(player, playingState) stays callable beside the accessor.
  using DUDurodiVideoPlayerDelegate::videoPlayer;
  // Declaring this accessor would hide the inherited function of the same name, which is why the
  // using line above is needed.
  const std::shared_ptr<DUDurodiVideoPlayer>& videoPlayer() const { return video_.player(); }
  // Looks at the pointer only and creates nothing, so asking has no side effect.
  bool hasServiceObject() const { return api_ != nullptr; }
  // The book-list address for a stage: "course_stage" added as an escaped query value.
  static std::optional<std::string> bookListAddress(const std::optional<std::string>& address,
                                                    const std::optional<std::string>& stage);
  // The month-stage label of a stage text "0" … "11", none for any other.
  static std::optional<std::string> stageTitle(const std::string& stage);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Actions.
  void backAction();
  void playAction();
  void buyBookAction();
  void shareBookListAction();
  void pause();
  void removeObservers();

  // Views.
  const std::shared_ptr<platform::Button>& backButton();
  const std::shared_ptr<YQNavTitleScrollView>& titleView();
  const std::shared_ptr<platform::View>& videoView();
  const std::shared_ptr<platform::ImageView>& videoCoverView();
  const std::shared_ptr<platform::Button>& playButton();
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::View>& tableHeaderView();
  const std::shared_ptr<platform::Label>& descLabel();
  const std::shared_ptr<platform::View>& bookListView();
  const std::shared_ptr<platform::Button>& bookListButton();
  // Const and inline, so it cannot build the footer: the result is null until footer_ has been
  // assigned.
  const std::shared_ptr<platform::LoadMoreFooter>& loadMoreFooter() const { return footer_; }
  const std::shared_ptr<YQShareAppView>& shareView();

  // Table.
  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override;
  platform::ViewPtr viewForHeaderInSection(platform::TableView&, int section) override;

  // Player.
  void videoPlayerDidEndPlay(DUDurodiVideoPlayer& player) override;

 private:
  // For callbacks stored in objects this controller owns: a strong pointer there would form a
  // cycle and keep the controller alive. It is no use in the constructor, when no shared_ptr owns
  // the object yet.
  std::weak_ptr<YQClassroomCourseTheroyViewController> weakSelf();
  void setupViews();
  void readCache();
  void writeCache();
  void fetchTheory();
  void loadCourses();
  void reloadAllSections();
  void updateViews();
  void prepareForPlay();
  // Returns an owning pointer, so the course stays valid for the caller even if the lists are
  // replaced meanwhile.
  std::shared_ptr<YQChannelTheoryCourseModel> courseAt(const platform::IndexPath& indexPath) const;
  std::string cacheKey(const char* format) const;

  std::optional<std::string> channel_id_;
  std::shared_ptr<YQChannelTheoryModel> theoryModel_;
  std::vector<std::shared_ptr<YQChannelTheoryCourseModel>> courses_;
  // Page numbers from "1"; "-1" when no page follows.
  YQPagedLoading pages_{{.firstPage = "1"}};
  bool sortByStage_ = false;
  std::optional<std::vector<Section>> allSections_;
  std::shared_ptr<YQClassroomApi> api_;
  // Members are destroyed in reverse order of declaration: the view pointers below are released
  // first, then video_, and api_ after it. Keep that in mind when moving fields.
  YQInlineVideo video_{{platform::CornerAll, {20, 20}}};

  // This and the other view pointers start out null.
  std::shared_ptr<platform::Button> backButton_;
  std::shared_ptr<YQNavTitleScrollView> titleView_;
  std::shared_ptr<platform::View> videoView_;
  std::shared_ptr<platform::ImageView> videoCoverView_;
  std::shared_ptr<platform::Button> playButton_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> tableHeaderView_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::View> bookListView_;
  std::shared_ptr<platform::Button> bookListButton_;
  std::shared_ptr<platform::LoadMoreFooter> footer_;
  std::shared_ptr<YQShareAppView> shareView_;
};
