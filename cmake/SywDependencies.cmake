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

# The browser viewer's server: made for many slow or idle clients (connection limits, a thread
# or a suspended state per connection, time-outs).
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
add_library(syw_microhttpd INTERFACE)
target_link_libraries(syw_microhttpd INTERFACE PkgConfig::MICROHTTPD Threads::Threads)
# The viewer's WebSocket frames, over the sockets libmicrohttpd upgrades. Debian's package ships
# no pkg-config file; its CMake export names no include folder, so both are looked up here.
find_path(WSLAY_INCLUDE_DIR wslay/wslay.h REQUIRED)
find_library(WSLAY_LIBRARY wslay REQUIRED)
add_library(syw_wslay INTERFACE)
target_include_directories(syw_wslay INTERFACE ${WSLAY_INCLUDE_DIR})
target_link_libraries(syw_wslay INTERFACE ${WSLAY_LIBRARY})

find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(LAME_LIBRARY mp3lame REQUIRED)
add_library(syw_lame INTERFACE)
target_include_directories(syw_lame INTERFACE ${LAME_INCLUDE_DIR})
target_link_libraries(syw_lame INTERFACE ${LAME_LIBRARY})

# Duktape is compiled here from the source Debian ships with duktape-dev, with its
# execution-time check turned on (Debian's library is built without it): the patch-script engine
# stops a script that runs too long. The check calls syw_duktape_exec_timeout_check (the engine
# defines it) with the heap's user data.
find_file(DUKTAPE_SOURCE duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)
get_filename_component(DUKTAPE_SOURCE_DIR "${DUKTAPE_SOURCE}" DIRECTORY)
file(READ "${DUKTAPE_SOURCE_DIR}/duk_config.h" duktape_config)
string(FIND "${duktape_config}" "/* __OVERRIDE_DEFINES__ */" duktape_overrides)
if(duktape_overrides EQUAL -1)
  message(FATAL_ERROR "duk_config.h has no place for overriding definitions")
endif()
string(REPLACE "/* __OVERRIDE_DEFINES__ */" "/* __OVERRIDE_DEFINES__ */
#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) syw_duktape_exec_timeout_check(udata)
#if defined(__cplusplus)
extern \"C\" {
#endif
duk_bool_t syw_duktape_exec_timeout_check(void *udata);
#if defined(__cplusplus)
}
#endif" duktape_config "${duktape_config}")
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/duktape/duk_config.h" CONTENT "${duktape_config}"
     @ONLY)
# Beside its own copies of the headers, so that nothing reads the original configuration.
file(COPY "${DUKTAPE_SOURCE_DIR}/duktape.h" "${DUKTAPE_SOURCE}"
     DESTINATION "${CMAKE_BINARY_DIR}/duktape")
add_library(syw_duktape STATIC "${CMAKE_BINARY_DIR}/duktape/duktape.c")
target_include_directories(syw_duktape SYSTEM BEFORE PUBLIC "${CMAKE_BINARY_DIR}/duktape")
# Built as Debian builds its library: without our warnings and sanitizers.
target_compile_options(syw_duktape PRIVATE -w -fno-sanitize=all)
set_target_properties(syw_duktape PROPERTIES C_STANDARD 99)
target_link_libraries(syw_duktape PUBLIC m)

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
# Still pictures from outside (PNG, JPEG, GIF) are read by their own small decoders, made for
# untrusted input, so that showing a picture does not load FFmpeg.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
# cairo draws the screens; FreeType reads the one pinned font file texts are drawn with. The
# renderer loads both when it first draws (src/platform/draw/CairoLibraries.h): it compiles
# against them without linking them.
pkg_check_modules(CAIRO REQUIRED cairo cairo-ft freetype2)
add_library(syw_cairo INTERFACE)
target_include_directories(syw_cairo INTERFACE ${CAIRO_INCLUDE_DIRS})
target_link_libraries(syw_cairo INTERFACE ${CMAKE_DL_LIBS})
# zxing-cpp reads (and, for test pictures, writes) QR and bar codes.
pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)
