/*
 * Serves one script context over a descriptor: it announces that the context is made, then takes
 * requests one at a time until a discard or the channel's end. While a script runs, the loop is
 * inside context.run, and the log sink and the open callback use the same channel from within it.
 * All three share the flag connected: a failed exchange clears it, so later log lines are dropped
 * and the loop ends.
 */
#include "platform/scripts/PatchScriptWorker.h"

#include <string>

#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/scripts/PatchScriptChannel.h"
#include "platform/scripts/PatchScriptContext.h"

namespace platform {

namespace {
const char* outcomeName(PatchScriptContext::Outcome outcome) {
  switch (outcome) {
    case PatchScriptContext::Outcome::Ran:
      return "ran";
    case PatchScriptContext::Outcome::Failed:
      return "failed";
    case PatchScriptContext::Outcome::OutOfMemory:
      return "outOfMemory";
  }
  return "failed";
}

// Texts the program reads stay within its limits: a longer one is cut, saying so.
std::string bounded(const std::string& text) {
  if (text.size() <= PatchScriptWorker::kMaximumText) return text;
  return std::string(Text::utf8Prefix(text, PatchScriptWorker::kMaximumText)) + "… (cut from " +
         std::to_string(text.size()) + " bytes)";
}

nlohmann::json counts(const PatchScriptContext& context) {
  return {{"memoryInUse", context.memoryInUse()}, {"damagedBlocks", context.damagedBlocks()}};
}
}  // namespace

int PatchScriptWorker::serve(int fd, std::size_t memoryLimit) {
  PatchScriptChannel channel(fd);
  bool connected = true;
  // Every line the context logs goes to the program, which writes it to its own log.
  Log::setSink([&](LogLevel level, const std::string& line) {
    if (connected)
      connected = channel.send({{"log", bounded(line)}, {"level", static_cast<int>(level)}});
  });
  auto open = [&](const std::string& name, const nlohmann::json& value) {
    // No screen has a longer name.
    if (name.size() > kMaximumName) return false;
    nlohmann::json answer;
    // The script is held here until the answer comes. The program sends nothing but such answers
    // during a run, so the next message is the one waited for.
    connected = connected && channel.send({{"open", name}, {"value", value}}) &&
                channel.receive(answer) == PatchScriptChannel::Status::Message;
    return connected && answer.value("opened", false);
  };
  PatchScriptContext context(memoryLimit, open);
  if (!context.isValid() || !channel.send({{"ready", true}})) return 1;
  while (connected) {
    nlohmann::json request;
    if (channel.receive(request) != PatchScriptChannel::Status::Message) break;
    if (request.contains("run") && request["run"].is_string()) {
      std::string error;
      const auto outcome = context.run(request["run"].get<std::string>(), error);
      auto ended = counts(context);
      ended["ended"] = outcomeName(outcome);
      ended["error"] = bounded(error);
      connected = connected && channel.send(ended);
    } else if (request.contains("discard")) {
      // Destroyed before counting: blocks found damaged as the heap frees them are then in the
      // counts, which live outside the heap.
      context.destroy();
      auto discarded = counts(context);
      discarded["discarded"] = true;
      channel.send(discarded);
      break;
    }
  }
  // The sink refers to this function's locals, so it is removed before they go.
  Log::setSink(nullptr);
  return 0;
}

}  // namespace platform
