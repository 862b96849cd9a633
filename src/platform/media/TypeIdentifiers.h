#pragma once

#include <string>

namespace platform {

// Type identifiers of media by MIME type, as content information reports them.
class TypeIdentifiers {
 public:
  static constexpr const char* kFallback = "public.data";
  // The identifier of a MIME type (case and parameters ignored); kFallback when unknown.
  static std::string preferredIdentifierForMIMEType(const std::string& mimeType);
};

}  // namespace platform
