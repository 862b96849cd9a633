/*
 * Declares the lyrics list's cell, which keeps its text beside the label that shows it.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionViewCell.h"

namespace platform {
class Label;
}

// One lyric line of the lyrics view: white, centred, wrapping at words.
class YQMusicPlayerLrcCell : public platform::CollectionViewCell {
 public:
  // Registration and dequeuing both use this identifier, so they cannot drift apart.
  static std::string reuseIdentifier() { return "YQMusicPlayerLrcCell"; }

  YQMusicPlayerLrcCell();

  const std::shared_ptr<platform::Label>& lrcLabel() const { return lrcLabel_; }
  const std::optional<std::string>& lrcString() const { return lrcString_; }
  void setLrcString(const std::optional<std::string>& text);

  std::string className() const override { return "YQMusicPlayerLrcCell"; }

 private:
  std::shared_ptr<platform::Label> lrcLabel_;
  // Compared with each new text to skip needless updates.
  std::optional<std::string> lrcString_;
};
