#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Any value of a service answer as an absolute address: its "%@" text when that is a valid
// address with both a scheme and a host; nothing otherwise (null, a bare path, a number, text
// with spaces or non-ASCII characters).
std::optional<std::string> yq_URLWithObject(const nlohmann::json& value);
