#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The full example answer of one record type, from fixtures/records.json.
nlohmann::json recordFixture(const std::string& recordTypeName);
