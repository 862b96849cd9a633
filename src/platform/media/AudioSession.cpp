#include "platform/media/AudioSession.h"

namespace platform {

AudioSession& AudioSession::shared() {
  static auto* session = new AudioSession();
  return *session;
}

}  // namespace platform
