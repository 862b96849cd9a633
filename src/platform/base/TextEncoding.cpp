/*
 * Checks, repairs and converts bytes with ICU. decode() only checks UTF-8 input, through
 * isValidUTF8(), and sends other character sets through a pair of converters; validUTF8() returns
 * valid text unchanged and rebuilds the rest sequence by sequence. No state is kept between calls.
 */
#include "platform/base/TextEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace platform {

bool TextEncoding::isValidUTF8(const std::string& bytes) {
  // The positions below are int32_t, so larger input is refused even if it is valid; validUTF8()
  // then rebuilds it in pieces.
  if (bytes.size() > INT32_MAX) return false;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    // Moves i past one sequence and gives a negative c for an ill-formed one.
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string TextEncoding::validUTF8(const std::string& bytes) {
  if (isValidUTF8(bytes)) return bytes;
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string text;
  text.reserve(bytes.size() + 8);
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  // Taken in pieces that fit ICU's int32_t lengths (a sequence cut at a piece's end, past a
  // gigabyte, is replaced too).
  std::size_t start = 0;
  while (start < bytes.size()) {
    const auto length = static_cast<int32_t>(std::min<std::size_t>(bytes.size() - start, 1 << 30));
    const uint8_t* piece = s + start;
    int32_t i = 0;
    while (i < length) {
      const int32_t begin = i;
      UChar32 c;
      U8_NEXT(piece, i, length, c);
      if (c < 0) {
        text += kReplacement;
      } else {
        text.append(reinterpret_cast<const char*>(piece + begin),
                    static_cast<std::size_t>(i - begin));
      }
    }
    start += static_cast<std::size_t>(length);
  }
  return text;
}

std::optional<std::string> TextEncoding::decode(const std::string& bytes,
                                                const std::string& charset) {
  if (charset == "UTF-8" || charset == "utf-8") {
    if (!isValidUTF8(bytes)) return std::nullopt;
    return bytes;
  }
  // Keeps four times the size, the room needed below, within int32_t.
  if (bytes.size() > INT32_MAX / 4) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> from(ucnv_open(charset.c_str(), &status),
                                                          &ucnv_close);
  if (U_FAILURE(status)) return std::nullopt;
  // By default a converter substitutes what it cannot convert; the STOP callbacks turn that into
  // an error in status, on both sides.
  ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::unique_ptr<UConverter, void (*)(UConverter*)> to(ucnv_open("UTF-8", &status), &ucnv_close);
  if (U_FAILURE(status)) return std::nullopt;
  ucnv_setFromUCallBack(to.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;

  // Every byte gives at most four bytes of UTF-8.
  std::vector<char> out(bytes.size() * 4 + 4);
  char* target = out.data();
  const char* source = bytes.data();
  // The two true arguments reset the converters and mark the end of the input, so a sequence cut
  // off at the end is an error. target ends up past the last byte written, which gives the length.
  ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                 bytes.data() + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                 &status);
  if (U_FAILURE(status)) return std::nullopt;
  return std::string(out.data(), target);
}

}  // namespace platform
