# Libraries from Debian's packages (scripts/setup installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(EXPAT REQUIRED)
find_package(GTest REQUIRED)

# Debian ships cpp-httplib split into a header and a library built with OpenSSL, zlib and
# Brotli: code that includes the header must see the same macros or the classes differ.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(syw_httplib INTERFACE)
target_link_libraries(syw_httplib INTERFACE PkgConfig::HTTPLIB Threads::Threads OpenSSL::SSL
                      OpenSSL::Crypto)

find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(LAME_LIBRARY mp3lame REQUIRED)
add_library(syw_lame INTERFACE)
target_include_directories(syw_lame INTERFACE ${LAME_INCLUDE_DIR})
target_link_libraries(syw_lame INTERFACE ${LAME_LIBRARY})

pkg_check_modules(DUKTAPE REQUIRED IMPORTED_TARGET duktape)

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(syw_stb INTERFACE)
target_include_directories(syw_stb INTERFACE ${STB_INCLUDE_DIR})

# FFmpeg reads what media files hold (containers, streams, durations), decodes, scales,
# resamples and encodes (H.264 through libx264, AAC).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale
                  libswresample)
# The media layer loads FFmpeg's libraries when it first needs them
# (src/platform/media/FFmpegLibraries.h): it compiles against them without linking them.
add_library(syw_ffmpeg INTERFACE)
target_include_directories(syw_ffmpeg INTERFACE ${FFMPEG_INCLUDE_DIRS})
target_link_libraries(syw_ffmpeg INTERFACE ${CMAKE_DL_LIBS})
# zxing-cpp reads (and, for test pictures, writes) QR and bar codes.
pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)
