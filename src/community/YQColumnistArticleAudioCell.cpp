/*
 * Puts an audio player into the shared article card: the constructor hands the player to
 * buildCard(), and each record then sets the texts, address and duration before the row is laid
 * out.
 */
#include "community/YQColumnistArticleAudioCell.h"

#include "platform/ui/ConstraintMaker.h"

YQColumnistArticleAudioCell::YQColumnistArticleAudioCell(platform::TableViewCellStyle,
                                                         std::string reuseIdentifier)
    : YQColumnistArticleBaseCell(std::move(reuseIdentifier)) {
  buildCard(playView());
}

const std::shared_ptr<YQAudioPlayView>& YQColumnistArticleAudioCell::playView() {
  if (!playView_) playView_ = YQAudioPlayView::init();
  return playView_;
}

// The player keeps playing through reuse; the new record's address replaces the old one.
void YQColumnistArticleAudioCell::updateWithModel(const std::shared_ptr<YQContentModel>& model) {
  // A null record leaves the row showing what it had.
  if (!model) return;
  fillTexts(*model);
  playView()->setAudioUrl(model->radio_url);
  playView()->setDuration(model->radio_duration);
  relayout();
}

void YQColumnistArticleAudioCell::layoutMedia(const std::shared_ptr<platform::View>& name) {
  playView()->updateConstraints([name](platform::ConstraintMaker& make) {
    make.top().equalTo(name->bottomAnchor()).offset(15);
    make.left().equalTo(12);
    make.right().equalTo(-12);
    // The fixed height lets the card's height be worked out without asking the player; with the
    // gap, the player takes 15 + 50 = 65 points.
    make.height().equalTo(kPlayerHeight);
  });
}
