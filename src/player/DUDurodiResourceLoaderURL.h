#pragma once

#include <optional>
#include <string>

// The private scheme of the assets that the caching resource loader feeds, and the settings
// key that keeps the scheme of the last address sent through the loader.
inline constexpr const char* kStreamingScheme = "streaming";
inline constexpr const char* kAVPlayerURLSchemeKey = "AVPlayerURLScheme";

// The address with its scheme replaced; nothing when the text is no address with a scheme.
std::optional<std::string> aa_urlWithScheme(const std::string& url, const std::string& scheme);
std::optional<std::string> aa_schemeOfURL(const std::string& url);
// The address with the scheme "streaming".
std::optional<std::string> aa_customSchemeURL(const std::string& url);
// The address with the scheme stored under "AVPlayerURLScheme" (unchanged when none is).
std::optional<std::string> aa_originalSchemeURL(const std::string& url);
