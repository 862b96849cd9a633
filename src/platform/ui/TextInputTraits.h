/*
 * Names the keyboards and return keys a text input can ask for.
 */
#pragma once

namespace platform {

enum class KeyboardType {
  Default,
  ASCIICapable,
  NumberPad,
  PhonePad,
  DecimalPad,
  EmailAddress,
  URL
};
enum class ReturnKeyType { Default, Done, Go, Next, Search, Send };

}  // namespace platform
