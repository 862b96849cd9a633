#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/View.h"

class YQBabyModel;
class YQClassroomCourseMapConfig;

// The child switcher that drops down under the avatar marker: the children that are not the
// current one, then an entry for adding a child (`baby_id` "-1").
class YQClassroomCourseMapChangeBabyView : public platform::View,
                                           public platform::CollectionViewDataSource,
                                           public platform::CollectionViewDelegateFlowLayout {
 public:
  static constexpr const char* kAddBabyId = "-1";
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kRowHeight = 57.5;
  // The name of an entry's row: this prefix and the entry's `baby_id`.
  static std::string rowName(const std::string& babyId) { return "baby-" + babyId; }
  // The open height for a number of entries.
  static double openHeight(std::size_t entries);

  YQClassroomCourseMapChangeBabyView();

  const std::vector<std::shared_ptr<YQBabyModel>>& babies() const { return babies_; }
  void setBabies(const std::vector<std::shared_ptr<YQBabyModel>>& babies);
  std::function<void(std::shared_ptr<YQBabyModel>)> didSelectedBaby;
  bool isShow() const { return show_; }
  void setShow(bool show);

  const std::shared_ptr<platform::CollectionView>& collectionView();
  const std::shared_ptr<YQClassroomCourseMapConfig>& config();

  void show();
  void dismiss();

  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                                       platform::CollectionViewFlowLayout&,
                                                       const platform::IndexPath&) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMapChangeBabyView"; }

 protected:
  void didMoveToSuperview() override;

 private:
  // Sets the height at once, keeping the top-left corner and width; a height constraint the
  // screen gave the view follows, so the last open or close holds after any later layout.
  void applyHeight(double height);

  std::vector<std::shared_ptr<YQBabyModel>> babies_;
  bool show_ = false;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::shared_ptr<YQClassroomCourseMapConfig> config_;
  bool constrained_ = false;
};
