#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The players' names for media files: a finished media file lives in the media cache folder
// (inside the image loader's disk-cache folder) under the MD5 of the address's file stem, ".",
// and its extension, so the definitions of one video ("abc.f30.mp4", "abc.f20.mp4") share a
// name and the scheme, host and query play no part.
std::string aa_fileNameWithURL(const std::string& url);
std::filesystem::path aa_cacheFolderPath();
// The path of the finished cache file of an address when one exists, else nothing.
std::optional<std::string> aa_cacheFileExistsWithURL(const std::optional<std::string>& url);
