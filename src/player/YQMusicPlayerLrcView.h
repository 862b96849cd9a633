#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/View.h"
#include "player/YQLRCModel.h"

// The lyrics of the playing audio in place of the turning cover: one line under the other,
// the line being sung near the middle and opaque, the others dimmed. A drag of the lines is
// undone by the next change of line.
class YQMusicPlayerLrcView : public platform::View,
                             public platform::CollectionViewDataSource,
                             public platform::CollectionViewDelegateFlowLayout,
                             public platform::EmptyDataSetSource {
 public:
  static constexpr double kLineHeight = 44;
  static constexpr long kNoIndex = std::numeric_limits<long>::max();

  static std::shared_ptr<YQMusicPlayerLrcView> make();
  YQMusicPlayerLrcView();

  const std::vector<std::shared_ptr<YQLRCModel>>& lrcSource() const { return lrcSource_; }
  // A list equal line by line to the current one changes nothing.
  void setLrcSource(std::vector<std::shared_ptr<YQLRCModel>> lines);
  // Brings the line before `index` to the middle (none for 0).
  void scrollToIndex(long index);
  // Nothing reached yet: the middle lies above the first line.
  void resetCollectionViewOffset();

  const std::shared_ptr<platform::CollectionView>& collectionView() const {
    return collectionView_;
  }
  long lastIndex() const { return lastIndex_; }
  platform::Point lastOffset() const { return lastOffset_; }
  double originOffsetY() const { return originOffsetY_; }

  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                                       platform::CollectionViewFlowLayout&,
                                                       const platform::IndexPath&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;

  void layoutSubviews() override;
  std::string className() const override { return "YQMusicPlayerLrcView"; }

 private:
  void setUp();
  static bool sameLines(const std::vector<std::shared_ptr<YQLRCModel>>& a,
                        const std::vector<std::shared_ptr<YQLRCModel>>& b);

  std::vector<std::shared_ptr<YQLRCModel>> lrcSource_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  long lastIndex_ = kNoIndex;
  platform::Point lastOffset_{0, 0};
  double originOffsetY_ = 0;
};
