# One static library per source folder and one GoogleTest binary per tests folder.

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
option(SYW_UNITY_BUILD "Compile test folders and the folders marked UNITY a batch of files at a time" ON)
set(SYW_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together in one unity batch")
set(SYW_TEST_FILES_PER_SHARD 4 CACHE STRING "Test files' worth of tests in one CTest shard")
set(SYW_TEST_SHARD_TIMEOUT 600 CACHE STRING "Seconds a test shard may run")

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

# Files compiled in a batch see what the files before them include, and precompiled headers
# bring in the standard, JSON and GoogleTest headers everywhere: neither shows a file that does
# not include what it uses. The check compiles each such file alone for its syntax only (no code
# is generated), so that the build fails on such a file. Off by default: its cost in a cold
# build is not measured yet (README, development notes).
option(SYW_INCLUDE_CHECK "Check that every batched or precompiled-header file compiles alone" OFF)

# syw_include_check(<target> <link>...): <target>'s files, each alone, with what <link> brings.
function(syw_include_check target)
  if(NOT SYW_INCLUDE_CHECK)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  add_library(${target}_includes OBJECT ${sources})
  target_link_libraries(${target}_includes PRIVATE ${ARGN})
  target_compile_definitions(${target}_includes
                             PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  set_target_properties(${target}_includes PROPERTIES
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/syntax-check")
endfunction()

# Compiles <target>'s files <batch> at a time (GCC: a class in one file's anonymous namespace is
# not shared with the other files of its batch, which is what -Wsubobject-linkage warns about).
function(syw_unity_batches target batch)
  if(SYW_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                               UNITY_BUILD_BATCH_SIZE ${batch})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# syw_library(<name> [UNITY] [DEPS <targets>...]): every .cpp of the calling folder.
function(syw_library name)
  cmake_parse_arguments(ARG "UNITY" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY SYW_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(SYW_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM syw_library_pch)
  endif()
  if(ARG_UNITY)
    syw_unity_batches(${name} 16)
  endif()
  syw_include_check(${name} ${name})
endfunction()

# syw_test(<name> [SHARDS <n>] [NO_UNITY] [DEPS <targets>...]): every .cpp of the calling folder,
# one GoogleTest binary. CTest runs it as a few processes, each a GoogleTest shard (about four
# test files' worth of tests, or SHARDS), named <name>/<index>: starting a sanitized binary once
# per test cost more than most tests themselves. A shard's output names each failed test, and
# scripts/test re-runs just those. Test folders compile a batch of files at a time, so file-local
# helpers of one test file must not share a name with another's (NO_UNITY compiles file by file).
function(syw_test name)
  cmake_parse_arguments(ARG "NO_UNITY" "SHARDS" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(SYW_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} REUSE_FROM syw_test_pch)
  endif()
  if(NOT ARG_NO_UNITY)
    syw_unity_batches(${name} ${SYW_TEST_UNITY_BATCH})
  endif()
  syw_include_check(${name} ${ARG_DEPS} GTest::gtest GTest::gmock)

  set(shards ${ARG_SHARDS})
  if(NOT shards)
    list(LENGTH sources files)
    math(EXPR shards "(${files} + ${SYW_TEST_FILES_PER_SHARD} - 1) / ${SYW_TEST_FILES_PER_SHARD}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}/${index} COMMAND ${name})
    set_tests_properties(${name}/${index} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      TIMEOUT ${SYW_TEST_SHARD_TIMEOUT} LABELS ${name})
  endforeach()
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
