#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Where the speech engine's stand-in takes what the microphone hears: 16 kHz mono samples for
// one evaluation, asked for at its start.
using SpeechSampleSource = std::function<std::vector<std::int16_t>()>;

}  // namespace platform
