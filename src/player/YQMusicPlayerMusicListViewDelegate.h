#pragma once

#include <memory>

class YQMusicPlayerMusicListView;
class YQPlayerModel;

// Hears which row of the track list was tapped.
class YQMusicPlayerMusicListViewDelegate {
 public:
  virtual ~YQMusicPlayerMusicListViewDelegate() = default;
  virtual void musicPlayerMusicListView(YQMusicPlayerMusicListView& sheet,
                                        const std::shared_ptr<YQPlayerModel>& music) = 0;
};
