/*
 * Checks how a page's gesture, given as JSON, becomes a line for the screen driver or is refused
 * with an error. A table runs pairs of gesture and expected command through one parameterized
 * test. Two further tests pin down the wording of a refused number and the exact limit on text
 * length.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/viewer/ViewerGesture.h"

namespace {

// The gesture is kept as JSON text so that a failure can print it as it was written.
struct GestureCase {
  const char* gesture;
  std::optional<std::string> command;  // nothing: refused
};

class ViewerGestureTable : public ::testing::TestWithParam<GestureCase> {};

TEST_P(ViewerGestureTable, EachGestureIsTheDriverCommandAtItsPoint) {
  const auto& c = GetParam();
  std::string error;
  // Gestures must be well-formed JSON, since parse() throws on anything else before commandFor is
  // reached. Even 1e300 parses, as a finite double, so refusing it is left to commandFor.
  auto command = ViewerGesture::commandFor(nlohmann::json::parse(c.gesture), error);
  EXPECT_EQ(command, c.command) << c.gesture;
  // Ties the two results together: a command leaves the error empty, and a refusal must fill it.
  EXPECT_EQ(error.empty(), c.command.has_value()) << c.gesture << ": " << error;
}

// Numbers are expected with one decimal: 20.04 becomes 20.0, and 250.25, an exact tie in binary,
// goes to the even digit, 250.2. Typed text is kept as it is, so a single space gives "type" and
// two spaces, the separator and the text. In the raw strings \n is JSON's escape and becomes a
// real line break only when parsed.
INSTANTIATE_TEST_SUITE_P(
    Gestures, ViewerGestureTable,
    ::testing::Values(GestureCase{R"({"kind":"click","x":187.5,"y":40})", "tap-at 187.5 40.0"},
                      GestureCase{R"({"kind":"press","x":10,"y":20.04})", "press-at 10.0 20.0"},
                      GestureCase{R"({"kind":"drag","x":300,"y":200,"dx":-250,"dy":0})",
                                  "drag-at 300.0 200.0 -250.0 0.0"},
                      GestureCase{R"({"kind":"wheel","x":100,"y":300,"dx":0,"dy":120})",
                                  "scroll-at 100.0 300.0 0.0 120.0"},
                      GestureCase{R"({"kind":"down","x":300,"y":200})", "touch-down 300.0 200.0"},
                      GestureCase{R"({"kind":"move","x":250.25,"y":200})",
                                  "touch-move 250.2 200.0"},
                      GestureCase{R"({"kind":"up","x":50,"y":201})", "touch-up 50.0 201.0"},
                      GestureCase{R"({"kind":"move","x":250})", std::nullopt},
                      GestureCase{R"({"kind":"text","text":"syw-sample"})", "type syw-sample"},
                      GestureCase{R"({"kind":"text","text":"你好"})", "type 你好"},
                      GestureCase{R"({"kind":"text","text":" "})", "type  "},
                      GestureCase{R"({"kind":"key","key":"Enter"})", "return"},
                      GestureCase{R"({"kind":"key","key":"Backspace"})", "backspace"},
                      GestureCase{R"({"kind":"back"})", "back"},
                      // Refused: missing or bad numbers, points far past any screen, unknown kinds
                      // and keys, text that would start another command line.
                      GestureCase{R"({"kind":"click","x":10})", std::nullopt},
                      GestureCase{R"({"kind":"click","x":"10","y":20})", std::nullopt},
                      GestureCase{R"({"kind":"click","x":1e300,"y":20})", std::nullopt},
                      GestureCase{R"({"kind":"drag","x":1,"y":2,"dx":3})", std::nullopt},
                      GestureCase{R"({"kind":"key","key":"Tab"})", std::nullopt},
                      GestureCase{R"({"kind":"text","text":"a\nquit"})", std::nullopt},
                      GestureCase{R"({"kind":"text","text":""})", std::nullopt},
                      GestureCase{R"({"kind":"text"})", std::nullopt},
                      GestureCase{R"({"kind":"shake"})", std::nullopt},
                      GestureCase{R"({"x":1,"y":2})", std::nullopt},
                      GestureCase{R"([1,2])", std::nullopt}));

// A number missing, of another type or past the screen's reach is refused with the range.
TEST(ViewerGesture, ARefusedNumberSaysItsRange) {
  // In these four x is at fault and y is valid, so one message fits them all. -100000.5 lies just
  // half a point past the lower end, while 1e300 is far past the upper.
  for (const char* gesture :
       {R"({"kind":"click","x":1e300,"y":20})", R"({"kind":"click","x":-100000.5,"y":20})",
        R"({"kind":"click","x":"10","y":20})", R"({"kind":"click","y":20})"}) {
    std::string error;
    EXPECT_FALSE(ViewerGesture::commandFor(nlohmann::json::parse(gesture), error));
    EXPECT_EQ(error, "click needs a number x from -100000 to 100000") << gesture;
  }
}

TEST(ViewerGesture, TextLongerThanTheCapIsRefused) {
  std::string error;
  // Exactly kMaxText characters still pass and one more is refused, so the cap is inclusive. The
  // letter 'a' takes one byte, so this does not tell a cap in bytes from one in characters.
  nlohmann::json gesture = {{"kind", "text"}, {"text", std::string(ViewerGesture::kMaxText, 'a')}};
  EXPECT_TRUE(ViewerGesture::commandFor(gesture, error));
  gesture["text"] = std::string(ViewerGesture::kMaxText + 1, 'a');
  EXPECT_FALSE(ViewerGesture::commandFor(gesture, error));
}

}  // namespace
