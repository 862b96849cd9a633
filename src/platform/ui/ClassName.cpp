/*
 * Demangles a runtime type's name and strips the namespaces in front of it.
 */
#include "platform/ui/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::string shortClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // The search for "::" stops at the first '<', so template arguments keep their qualifiers:
  // "a::B<c::D>" gives "B<c::D>".
  auto angle = name.find('<');
  std::string head = angle == std::string::npos ? name : name.substr(0, angle);
  auto colon = head.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace platform
