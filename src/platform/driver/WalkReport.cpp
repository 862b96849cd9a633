/*
 * Turns each step of a walk into a numbered picture, a numbered text dump and a section added to
 * one HTML page. record() writes them in that order and counts the step only after all three
 * succeed, so the count is both the next file number and the sign of whether the page has been
 * started. The first failure goes through stop(), and from then on record() returns at once.
 */
#include "platform/driver/WalkReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/driver/Screenshot.h"

namespace platform {

namespace {

// Works one character at a time, so the ampersands it puts in are not escaped again: "a & b" gives
// "a &amp; b".
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Three digits keep the files in step order when sorted by name: 7 gives "007". From 1000 on the
// name simply grows wider.
std::string stepName(int step) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d", step);
  return name;
}

constexpr const char* kPageStart = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>syw walk</title>
<style>
body { font-family: sans-serif; margin: 16px; background: #f4f4f4; }
section { display: inline-block; vertical-align: top; margin: 0 16px 24px 0; }
h2 { font-size: 14px; font-weight: normal; margin: 4px 0; }
h2 code { font-weight: bold; }
img { width: 375px; border: 1px solid #ccc; background: #fff; display: block; }
pre { font-size: 11px; max-width: 375px; overflow: auto; background: #fff; }
</style>
</head>
<body>
<h1>syw walk</h1>
)";

}  // namespace

WalkReport::WalkReport(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> WalkReport::stop(const std::string& reason) {
  stopped_ = true;
  return "--screenshots stops writing into " + folder_.string() + ": " + reason +
         " (the walk goes on)";
}

bool WalkReport::appendToPage(const std::string& html, std::string& error) {
  // Each step is added to the end of the page, never the page written again whole: a walk
  // of many steps writes each once.
  const auto page = folder_ / "index.html";
  // Until one step is complete the page is opened anew, which clears a page left in the folder by
  // an earlier walk.
  std::FILE* out = std::fopen(page.c_str(), steps_ == 0 ? "wb" : "ab");
  if (!out) {
    error = page.string() + " cannot be written: " + std::strerror(errno);
    return false;
  }
  const std::string bytes = steps_ == 0 ? kPageStart + html : html;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk only on closing, so a full disk can show here first.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    error = page.string() + " cannot be written: " + std::strerror(errno);
    return false;
  }
  return true;
}

std::optional<std::string> WalkReport::record(const std::string& command, const std::string& dump) {
  if (stopped_) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return stop("the folder cannot be made: " + ec.message());
  const std::string name = stepName(steps_);
  std::string error;
  auto png = Screenshot::png(error);
  if (!png) return stop(error);
  // Both files are written before the page mentions them, so a failure here leaves no entry
  // pointing at a missing picture.
  if (!Screenshot::writeBytes(folder_ / (name + ".png"), *png, error) ||
      !Screenshot::writeBytes(folder_ / (name + ".txt"), dump, error)) {
    return stop(error);
  }
  const std::string entry =
      "<section id=\"step-" + name + "\">\n<h2>" + name + " <code>" + escaped(command) +
      "</code></h2>\n<img src=\"" + name + ".png\" alt=\"" + name + "\">\n" + "<details><summary>" +
      name + ".txt</summary><pre>" + escaped(dump) + "</pre></details>\n</section>\n";
  if (!appendToPage(entry, error)) return stop(error);
  ++steps_;
  return std::nullopt;
}

}  // namespace platform
