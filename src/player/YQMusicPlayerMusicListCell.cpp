/*
 * Shows one track of the list with its name, a divider and a mark at the right for playing or
 * locked. The setters store a value and call render(), which derives the whole look from the three
 * stored values, so their order does not matter. A new state should be added there and cleared in
 * prepareForReuse().
 */
#include "player/YQMusicPlayerMusicListCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::Color;
using platform::ConstraintMaker;
using platform::Image;

YQMusicPlayerMusicListCell::YQMusicPlayerMusicListCell(platform::TableViewCellStyle style,
                                                       std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  musicLabel_ = std::make_shared<platform::Label>();
  musicLabel_->setFont(platform::Font::system(16));
  musicLabel_->setTextColor(yq_titleColor());
  playingView_ = std::make_shared<platform::ImageView>(Image::named("music-player-playing1"));
  std::vector<platform::ImagePtr> frames;
  // The pictures are numbered from 1 to 6; at 0.8 s a round, each stands for about 0.13 s.
  for (int i = 1; i <= 6; ++i)
    frames.push_back(Image::named("music-player-playing" + std::to_string(i)));
  playingView_->setAnimationImages(std::move(frames));
  playingView_->setAnimationDuration(0.8);
  lockedView_ = std::make_shared<platform::ImageView>(Image::named("public-resource-locked"));
  lineView_ = std::make_shared<platform::View>();
  lineView_->setBackgroundColor(Color::rgb(229, 229, 229));
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>{musicLabel_, playingView_,
                                                                       lockedView_, lineView_}) {
    contentView()->addSubview(view);
  }
  musicLabel_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(13);
    // Keeps the name clear of the mark, which is pinned 13 from the same edge.
    make.right().equalTo(-44);
    make.centerY().equalTo(0);
  });
  // Both marks share one place, since render() never shows them together.
  for (const auto& mark : {playingView_, lockedView_}) {
    mark->makeConstraints([](ConstraintMaker& make) {
      make.right().equalTo(-13);
      make.centerY().equalTo(0);
    });
  }
  lineView_->makeConstraints([](ConstraintMaker& make) {
    make.left().equalTo(13);
    make.right().equalTo(0);
    make.height().equalTo(0.5);
    // Positive values point down, so the 0.5 high line lies just below the content view's bottom
    // edge.
    make.bottom().equalTo(0.5);
  });
  // Hides the marks that do not apply before any setter is called.
  render();
}

void YQMusicPlayerMusicListCell::setMusicName(const std::optional<std::string>& name) {
  musicName_ = name;
  render();
}

void YQMusicPlayerMusicListCell::setInvisible(bool invisible) {
  invisible_ = invisible;
  render();
}

void YQMusicPlayerMusicListCell::setIsPlaying(bool playing) {
  isPlaying_ = playing;
  render();
}

// Clears the three values, so that a reused row does not show the name, lock or moving mark of its
// former track.
void YQMusicPlayerMusicListCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  setMusicName(std::nullopt);
  setInvisible(false);
  setIsPlaying(false);
}

// Being locked wins over playing: a track with both flags shows the lock and a grey name, and no
// moving mark.
void YQMusicPlayerMusicListCell::render() {
  musicLabel_->setText(musicName_.value_or(""));
  const bool marked = isPlaying_ && !invisible_;
  lockedView_->setHidden(!invisible_);
  playingView_->setHidden(!marked);
  // The animation runs only while its mark is visible, so hidden rows do not keep it going.
  if (marked) {
    playingView_->startAnimating();
  } else {
    playingView_->stopAnimating();
  }
  // Grey for a locked track, the theme colour for the playing one, the title colour otherwise.
  musicLabel_->setTextColor(invisible_ ? Color::rgb(204, 204, 204)
                                       : (isPlaying_ ? yq_themeColor() : yq_titleColor()));
}
