#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Names and paths of the players' media files. A finished media file lives in the media cache
// folder (the image loader's disk-cache folder, so the settings screen's size and clearing
// cover it); a download in progress lives in the home folder's "tmp".
//
// A media file name is the MD5 of the address's folders and file stem, ".", and the file's
// extension. The stem stops at the first ".", so one video's definitions ("a/abc.f30.mp4",
// "a/abc.f20.mp4") share a name, while videos named alike in different folders do not. The
// scheme, host and query play no part. Only letters and digits (at most 8) are taken as an
// extension; anything else gives kFallbackExtension, so nothing from an address reaches a path
// but the hex digest and that extension.
inline constexpr const char* kMediaFallbackExtension = "media";

std::string aa_fileNameWithURL(const std::string& url);
// The path of the temporary file of an address; `variant` tells apart downloads that run at
// the same time for one address (0: the plain name).
std::filesystem::path aa_tempFilePathWithURL(const std::string& url, unsigned long variant = 0);
std::filesystem::path aa_cacheFolderPath();
// The path of the finished cache file of an address when one exists, else nothing.
std::optional<std::string> aa_cacheFileExistsWithURL(const std::optional<std::string>& url);
// The same, only when the file plays; an unplayable file is removed (and so fetched again).
std::optional<std::string> aa_playableCacheFileWithURL(const std::optional<std::string>& url);

// Temporary-file helpers, by path.
bool aa_createTempFile(const std::filesystem::path& path);
bool aa_writeTempFileData(const std::string& data, const std::filesystem::path& path);
std::string aa_readTempFileData(std::uint64_t offset, std::uint64_t length,
                                const std::filesystem::path& path);
// Copies a finished temporary file into the cache under `fileName`: first under a temporary
// name, then renamed, so a reader never sees half a file. False when it could not.
bool aa_cacheTempFile(const std::filesystem::path& temp, const std::string& fileName);
// The media the cache keeps: the highest video definition (".f30") and MP3 audio.
bool isHighLevelMediaWithURL(const std::string& url);
