#pragma once

#include <functional>
#include <memory>
#include <string>

#include "community/YQReaderClubCountBarView.h"
#include "community/YQReaderClubUserBarView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "records/YQContentModel.h"

// What every reading-circle row shares: a white card with the author bar, title, description
// with its "全文"/"收起" toggle and the count bar, the callbacks through which the row reports
// taps to the feed (cleared on reuse), the 2-second guard of the like, comment and toggle
// taps, and the line count behind the toggle. Each row kind adds its media between the toggle
// and the count bar and says its own gaps (Gaps); the rows size themselves from their
// constraints.
class YQReaderClubBaseCell : public platform::TableViewCell {
 public:
  using Action = std::function<void()>;
  static constexpr double kTapGuardSeconds = 2;
  // The description wraps at the screen width less this.
  static constexpr double kTextInset = 71;
  static constexpr double kTextLeft = 63;
  static constexpr double kMeasureHeight = 1000;
  static constexpr int kCollapsedLines = 3;

  // The vertical gaps of one row kind, each where its label or media has text (or not).
  struct Gaps {
    double titleGap = 0;
    double descGapAfterTitle = 12;
    double descGapWithoutTitle = 7.5;
    double toggleGap = 9;
    double toggleGapWithoutText = 9;
    double mediaGap = 14;
    double mediaGapWithoutTexts = 12;
  };

  YQReaderClubBaseCell(platform::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<platform::View>& container();
  const std::shared_ptr<YQReaderClubUserBarView>& userBarView();
  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::Label>& descLabel();
  const std::shared_ptr<platform::Label>& readAllLabel();
  const std::shared_ptr<YQReaderClubCountBarView>& countBarView();
  const std::shared_ptr<platform::TapGestureRecognizer>& readAllRecognizer() const {
    return readAllRecognizer_;
  }

  Action followAction;
  Action avatarAction;
  Action readAllAction;
  Action likeAction;
  Action commentAction;

  // Fills the row from one record (each row kind).
  virtual void updateWithModel(const std::shared_ptr<YQContentModel>&) {}
  // Lines the label's whole text takes in `size` (0 without text).
  static int numberLinesOfLabel(const platform::Label& label, platform::Size size);
  static double textWidth();

  void prepareForReuse() override;
  void layoutSubviews() override;

 protected:
  // Adds the card to the content view and the shared views, with `media` (if any) before the
  // count bar, to the card.
  void addViews(const std::shared_ptr<platform::View>& media);
  // Author bar, title, description with its toggle, counts and the author-bar callbacks.
  // `wrapsAnyCharacterExpanded`: the expanded description wraps at any character (else it
  // keeps cutting at the tail); `emptyDescription`: what an empty summary shows.
  void fillShared(const std::shared_ptr<YQContentModel>& model, bool wrapsAnyCharacterExpanded,
                  const std::string& emptyDescription = "");
  // The row skeleton with `gaps`; `media` (if any) sits below the toggle at the left inset, its
  // size left to the row.
  void layoutSkeleton(const Gaps& gaps, const std::shared_ptr<platform::View>& media);
  // Constraints now, then layout now.
  void relayout();

 private:
  void guardTap(const std::function<void(bool)>& setEnabled, const Action& action);

  std::shared_ptr<platform::View> container_;
  std::shared_ptr<YQReaderClubUserBarView> userBarView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::Label> readAllLabel_;
  std::shared_ptr<platform::TapGestureRecognizer> readAllRecognizer_;
  std::shared_ptr<YQReaderClubCountBarView> countBarView_;
};
