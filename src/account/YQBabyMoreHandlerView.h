#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class Control;
class Label;
class Window;
}  // namespace platform

// The child profile's sheet: delete, edit and share, sliding up from the bottom in its own
// window over a dimmed screen. A button runs its action, then closes the sheet; a tap on the
// dimmed area only closes it.
class YQBabyMoreHandlerView : public platform::View {
 public:
  using Action = std::function<void()>;
  static constexpr double kHeight = 139;
  static constexpr double kDuration = 0.3;

  YQBabyMoreHandlerView();
  ~YQBabyMoreHandlerView() override;

  void setShareAction(Action action) { shareAction_ = std::move(action); }
  void setEditAction(Action action) { editAction_ = std::move(action); }
  void setDeleteAction(Action action) { deleteAction_ = std::move(action); }

  void show();
  void dismiss();
  void deleteAction(platform::Control& sender);
  void editAction(platform::Control& sender);
  void shareAction(platform::Control& sender);
  void layoutSubviews() override;

  const std::shared_ptr<platform::Window>& window() const { return window_; }
  const std::shared_ptr<platform::View>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<platform::View>& borderView() const { return borderView_; }
  const std::shared_ptr<platform::Button>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<platform::Button>& editButton() const { return editButton_; }
  const std::shared_ptr<platform::Button>& shareButton() const { return shareButton_; }

 private:
  void run(const Action& action);

  Action shareAction_;
  Action editAction_;
  Action deleteAction_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::View> backgroundView_;
  std::shared_ptr<platform::View> borderView_;
  std::shared_ptr<platform::Button> deleteButton_;
  std::shared_ptr<platform::Label> deleteLabel_;
  std::shared_ptr<platform::Button> editButton_;
  std::shared_ptr<platform::Label> editLabel_;
  std::shared_ptr<platform::Button> shareButton_;
  std::shared_ptr<platform::Label> shareLabel_;
};
