#include "foundation/YQURL.h"

#include "records/Conversions.h"

// The records' address conversion is this rule; both go through one implementation.
std::optional<std::string> yq_URLWithObject(const nlohmann::json& value) {
  return records::Address::read(value);
}
