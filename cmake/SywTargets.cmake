# One static library per source folder and one GoogleTest binary per tests folder.
include(GoogleTest)

# Compile-time settings of every library and test binary:
# - precompiled headers: the standard library and JSON headers (plus GoogleTest in tests) are
#   parsed once per build instead of once per file. Libraries share one, tests another; the
#   headers are those nearly every file includes anyway, so each file still includes what it uses.
# - unity builds (syw_library(... UNITY)): folders of many small, alike files are compiled a few
#   files at a time. Only for folders whose files keep their helpers distinct, since file-local
#   names of one file are seen by the next in the same batch.
# Only the sanitizer build precompiles headers: with them GCC inlines a little differently, and
# at -O3 that brought up false -Wstringop-overflow warnings in the standard headers.
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(SYW_PCH_DEFAULT ON)
else()
  set(SYW_PCH_DEFAULT OFF)
endif()
option(SYW_PRECOMPILED_HEADERS "Precompile the standard, JSON and GoogleTest headers"
       ${SYW_PCH_DEFAULT})
option(SYW_UNITY_BUILD "Compile the folders marked UNITY a batch of files at a time" ON)

set(SYW_COMMON_HEADERS
    <algorithm> <chrono> <cmath> <filesystem> <functional> <map> <memory> <mutex> <optional>
    <sstream> <string> <thread> <utility> <vector> <nlohmann/json.hpp>)

if(SYW_PRECOMPILED_HEADERS)
  # Each shared set is compiled once in a target of its own that the others reuse. Macros the
  # libraries add (cpp-httplib's, GoogleTest's) are not read by these headers, so the shared
  # headers stay valid for all of them; were one not, the compiler warns and parses the headers.
  add_library(syw_library_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(syw_library_pch PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(syw_library_pch PRIVATE ${SYW_COMMON_HEADERS})

  add_library(syw_test_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(syw_test_pch PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
  target_precompile_headers(syw_test_pch PRIVATE ${SYW_COMMON_HEADERS} <gtest/gtest.h>
                            <gmock/gmock.h>)
endif()

# A stale or mismatched precompiled header only costs time: the compiler then reads the headers.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-error=invalid-pch>)

# syw_library(<name> [UNITY] [DEPS <targets>...]): every .cpp of the calling folder.
function(syw_library name)
  cmake_parse_arguments(ARG "UNITY" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(SYW_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM syw_library_pch)
  endif()
  if(ARG_UNITY AND SYW_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                             UNITY_BUILD_BATCH_SIZE 16)
    # Classes in a file's anonymous namespace are not shared between files of a batch.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# syw_test(<name> [DEPS <targets>...]): every .cpp of the calling folder, run by CTest.
function(syw_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(SYW_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM syw_test_pch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endfunction()

# Adds every subfolder (one level) that has a CMakeLists.txt.
function(syw_add_subfolders)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir "${child}" DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
