#pragma once

#include <filesystem>
#include <optional>

namespace sywservice {

// The port the service of one data folder listened on last, kept in that folder ("port"). The
// application keeps addresses the service handed out (a published record's cover, an uploaded
// avatar) with the port in them, so a service started again over the same folder listens there
// again whenever it can.
class LastPort {
 public:
  static constexpr const char* kFileName = "port";

  explicit LastPort(const std::filesystem::path& dataDir);

  // The port kept in the folder; nothing when none is kept or the file holds no port.
  std::optional<int> read() const;
  // Keeps `port` for the next start (a file that cannot be written only costs that).
  void remember(int port) const;

 private:
  std::filesystem::path file_;
};

}  // namespace sywservice
