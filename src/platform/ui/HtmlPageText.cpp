#include "platform/ui/HtmlPageText.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The common entities, and what they read as.
struct Entity {
  std::string_view name;
  char character;
};
constexpr Entity kEntities[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}, {"&amp;", '&'}};

// True when `text` at `from`, lowercased, starts with `lower` (a tag's name in lower case).
bool startsWithLowercased(std::string_view text, std::size_t from, std::string_view lower) {
  if (from > text.size() || text.size() - from < lower.size()) return false;
  return Text::asciiLowercased(std::string(text.substr(from, lower.size()))) == lower;
}

// The part of a page that is read: its first kMaximumPageBytes, cut between characters.
std::string_view readPart(std::string_view html) {
  return Text::utf8Prefix(html, HtmlPageText::kMaximumPageBytes);
}

// Where the element that ends with "</name" closes, from `from`; the end without one.
std::size_t endOfElement(std::string_view html, std::size_t from, std::string_view name) {
  for (auto at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2))
    if (startsWithLowercased(html, at + 2, name)) return at;
  return html.size();
}

}  // namespace

std::optional<std::string> HtmlPageText::title(std::string_view html) {
  html = readPart(html);
  // One pass: a start tag that is not followed by its end tag is passed over up to the next
  // '<' after it, and no byte is looked at twice.
  for (auto at = html.find('<'); at != std::string_view::npos;) {
    const char next = at + 6 < html.size() ? html[at + 6] : '\0';
    if (!startsWithLowercased(html, at + 1, "title") || (next != '>' && !isSpace(next))) {
      at = html.find('<', at + 1);
      continue;
    }
    const auto open = html.find('>', at);
    if (open == std::string_view::npos) return std::nullopt;
    const auto close = html.find('<', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    if (!startsWithLowercased(html, close, "</title>")) {
      at = close;
      continue;
    }
    std::string text;
    for (char c : html.substr(open + 1, close - open - 1)) {
      if (isSpace(c) && (text.empty() || text.back() == ' ')) continue;
      text.push_back(isSpace(c) ? ' ' : c);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  return std::nullopt;
}

std::string HtmlPageText::bodyText(std::string_view html) {
  html = readPart(html);
  std::string out;
  auto lineBreak = [&out] {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.back() != '\n') out.push_back('\n');
  };
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      const auto close = html.find('>', i);
      if (close == std::string_view::npos) break;
      std::size_t nameEnd = i + 1;
      if (nameEnd < close && html[nameEnd] == '/') ++nameEnd;  // an end tag, named "/p"
      while (nameEnd < close && !std::isspace(static_cast<unsigned char>(html[nameEnd])) &&
             html[nameEnd] != '/') {
        ++nameEnd;
      }
      const std::string name =
          Text::asciiLowercased(std::string(html.substr(i + 1, nameEnd - i - 1)));
      i = close + 1;
      if (name == "head" || name == "script" || name == "style") {
        i = endOfElement(html, i, name);
      } else if (name == "br" || name == "/p" || name == "/div" || name == "/li" ||
                 (name.size() == 3 && name[0] == '/' && name[1] == 'h' && name[2] >= '1' &&
                  name[2] <= '6')) {
        lineBreak();
      }
      continue;
    }
    if (isSpace(c)) {
      if (!out.empty() && out.back() != ' ' && out.back() != '\n') out.push_back(' ');
      ++i;
      continue;
    }
    if (c == '&') {
      bool read = false;
      for (const auto& entity : kEntities) {
        if (html.substr(i, entity.name.size()) == entity.name) {
          out.push_back(entity.character);
          i += entity.name.size();
          read = true;
          break;
        }
      }
      if (read) continue;
    }
    out.push_back(c);
    ++i;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

double HtmlPageText::height(const std::string& text, double width) {
  if (text.empty() || width <= 2 * kBodyMargin) return 0;
  const auto size =
      TextMetrics::boundingSize(text, Font::system(kBodyFontSize), width - 2 * kBodyMargin);
  return std::ceil(size.height) + 2 * kBodyMargin;
}

}  // namespace platform
