#pragma once

#include <string>

// A take's length as the recorders and the composer show it, "mm:ss": the seconds taken up to
// the next whole second, hours dropped.
std::string yq_durationText(double seconds);
