/*
 * Holds the state of a row with three buttons: three flags and three actions. The actions live in
 * shared slots that the row and its buttons both point to, so an action set late or replaced
 * reaches a button without touching it. The flags come in through setters that also change the
 * matching button.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

// The offline, favourite and share buttons under a content's body. The row only shows the
// flags the screen sets and passes taps on.
class YQDetailHandlerCell : public platform::TableViewCell {
 public:
  using Action = std::function<void()>;

  YQDetailHandlerCell(platform::TableViewCellStyle style, std::string identifier);
  static std::string reuseIdentifier() { return "YQDetailHandlerCell"; }
  std::string className() const override { return reuseIdentifier(); }

  bool isFavorited() const { return isFavorited_; }
  void setIsFavorited(bool favorited);
  bool isOfflined() const { return isOfflined_; }
  void setIsOfflined(bool offlined);
  bool isCanOffline() const { return isCanOffline_; }
  void setIsCanOffline(bool canOffline);
  // Assigns into the slot rather than replacing the pointer; a new pointer would leave the button
  // with the old slot.
  void setFavoriteAction(Action action) { *favoriteAction_ = std::move(action); }
  void setOfflineAction(Action action) { *offlineAction_ = std::move(action); }
  void setShareAction(Action action) { *shareAction_ = std::move(action); }

  const std::shared_ptr<platform::Button>& favoriteButton() const { return favoriteButton_; }
  const std::shared_ptr<platform::Button>& offlineButton() const { return offlineButton_; }
  const std::shared_ptr<platform::Button>& shareButton() const { return shareButton_; }

  using TableViewCell::updateConstraints;
  void updateConstraints() override;

 private:
  bool isFavorited_ = false;
  bool isOfflined_ = false;
  bool isCanOffline_ = false;
  // Shared with the buttons, which read them at tap time.
  std::shared_ptr<Action> favoriteAction_ = std::make_shared<Action>();
  std::shared_ptr<Action> offlineAction_ = std::make_shared<Action>();
  std::shared_ptr<Action> shareAction_ = std::make_shared<Action>();
  // Must stay below the slots: members are initialised in declaration order, and the constructor
  // hands the slots to the buttons.
  std::shared_ptr<platform::Button> favoriteButton_;
  std::shared_ptr<platform::Button> offlineButton_;
  std::shared_ptr<platform::Button> shareButton_;
};
