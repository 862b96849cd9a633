/*
 * Records message overlays through a callback registered with ProgressHUD. Showing adds an entry
 * with its start time, and hiding fills in the texts and the end time. messages() completes
 * entries that are still open by reading their overlay at that moment.
 */
#include "platform/driver/MessageRecorder.h"

#include "platform/base/MainQueue.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {
void readTexts(const ProgressHUD& hud, MessageRecorder::Message& message) {
  message.text = hud.label()->text();
  message.details = hud.detailsLabel()->text();
}
}  // namespace

MessageRecorder::MessageRecorder() {
  // The callback holds the entries weakly, so it does not keep them alive and does nothing once
  // they are gone.
  std::weak_ptr<std::vector<Entry>> weak = entries_;
  token_ = ProgressHUD::watch([weak](ProgressHUD& hud, bool shown) {
    auto entries = weak.lock();
    if (!entries) return;
    double now = MainQueue::shared().now();
    if (shown) {
      Entry entry{std::static_pointer_cast<ProgressHUD>(hud.shared_from_this()), {}};
      entry.message.start = now;
      entries->push_back(std::move(entry));
      return;
    }
    for (auto& entry : *entries) {
      if (entry.hud.lock().get() == &hud && !entry.message.end) {
        readTexts(hud, entry.message);
        entry.message.end = now;
      }
    }
  });
}

std::vector<MessageRecorder::Message> MessageRecorder::messages() const {
  std::vector<Message> all;
  for (const auto& entry : *entries_) {
    Message message = entry.message;
    // An overlay destroyed without hiding leaves its texts empty and its end unset.
    if (!message.end) {
      if (auto hud = entry.hud.lock()) readTexts(*hud, message);
    }
    all.push_back(std::move(message));
  }
  return all;
}

std::vector<std::string> MessageRecorder::texts() const {
  std::vector<std::string> texts;
  for (const auto& message : messages()) {
    if (!message.text.empty()) texts.push_back(message.text);
  }
  return texts;
}

// An overlay showing now is forgotten too: its later hide finds no entry to fill.
void MessageRecorder::clear() { entries_->clear(); }

}  // namespace platform
