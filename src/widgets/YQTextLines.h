#pragma once

#include "platform/ui/TextView.h"

// The number of lines a text view's content takes: its content height without the container's
// insets, in lines of its font, rounded up; at least 1.
int yq_numberOfTextLines(const platform::TextView& view);
