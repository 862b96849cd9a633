#pragma once

namespace platform {

// A part of what a control draws to be read: a button's or a text field's title or text, a
// button's image (its icon).
enum class ControlInk { Title, Image };

}  // namespace platform
