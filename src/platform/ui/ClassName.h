#pragma once

#include <string>
#include <typeinfo>

namespace platform {

// The readable name of a type without namespaces: "platform::Label" → "Label".
std::string shortClassName(const std::type_info& type);

}  // namespace platform
