/*
 * Carries a port number from one run of the service to the next through a one-line text file:
 * remember() replaces the file and read() takes the number back.
 */
#include "server/LastPort.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/base/Numbers.h"
#include "platform/base/Text.h"

namespace sywservice {

namespace fs = std::filesystem;

LastPort::LastPort(const fs::path& dataDir) : file_(dataDir / kFileName) {}

std::optional<int> LastPort::read() const {
  std::ifstream in(file_);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto port = platform::Numbers::parseWhole<int>(platform::Text::trim(text));
  // Zero is refused too, because binding to it asks for whichever port is free.
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return port;
}

void LastPort::remember(int port) const {
  // Written whole and then renamed, so that a reader never sees half a number.
  const fs::path partial = file_.string() + ".partial";
  {
    // The inner block closes the stream, so its text is flushed before the rename.
    std::ofstream out(partial, std::ios::trunc);
    out << port << "\n";
    if (!out) return;
  }
  std::error_code ignored;
  fs::rename(partial, file_, ignored);
}

}  // namespace sywservice
