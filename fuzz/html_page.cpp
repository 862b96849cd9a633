// A fetched page as the program reads it without a renderer: its title and its body's text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/HtmlPageText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  (void)platform::HtmlPageText::title(html);
  (void)platform::HtmlPageText::bodyText(html);
  return 0;
}
