# One static library per source folder and one GoogleTest binary per tests folder.

# Compile-time settings of every library and test binary:
# - no precompiled headers: measured per file, the shared standard-library and JSON header saved
#   the libraries nothing and the tests about 4% of their compile time, while every compile
#   mapped a 110-145 MB header (about a third of the system time), a file that forgot an
#   include still compiled, and the compiler cache could not share results between checkouts.
# - unity builds: each folder is compiled a batch of files at a time (16 in a library,
#   SYW_TEST_UNITY_BATCH in a test folder), which parses the headers a batch shares once: about a
#   quarter of the time of compiling the same files one by one. File-local names of one file are
#   seen by the next in the same batch, so they must stay distinct within a folder, and a batch
#   hides a file that forgets an include (scripts/check-includes-used finds those). The sanitizer
#   build and the optimised program batch (users build the program in the same batches CI
#   compiles it in, at about half the cost of -O3 file by file); Debug compiles file by file, so
#   it also shows a file that does not include what it uses.
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize" OR CMAKE_BUILD_TYPE STREQUAL "Release")
  set(SYW_UNITY_DEFAULT ON)
else()
  set(SYW_UNITY_DEFAULT OFF)
endif()
option(SYW_UNITY_BUILD "Compile each library and test folder a batch of files at a time"
       ${SYW_UNITY_DEFAULT})
set(SYW_LIBRARY_UNITY_BATCH 16 CACHE STRING "Library files compiled together in one unity batch")
# A test folder is one batch (up to 32 files): two batches of 8 test files cost 76.5 s of CPU,
# the same 16 files as one 48.7 s, since GoogleTest's, JSON's and the platform's templates are
# then instantiated once.
set(SYW_TEST_UNITY_BATCH 32 CACHE STRING "Test files compiled together in one unity batch")
set(SYW_TEST_FILES_PER_SHARD 4 CACHE STRING "Test files' worth of tests in one CTest shard")
set(SYW_TEST_SHARD_TIMEOUT 600 CACHE STRING "Seconds a test shard may run")

# Files compiled in a batch see what the files before them include, which hides a file that does
# not include what it uses. This check compiles each batched file alone for its syntax only (no
# code is generated), so that the build fails on such a file. It costs about as much as the build
# itself; -DSYW_UNITY_BUILD=OFF shows the same.
option(SYW_INCLUDE_CHECK "Check that every batched file compiles alone" OFF)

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

# Code unoptimised in the sanitizer build: -O0 compiles in a third to a half of the time of -O1.
# The tests' own code (test binaries, fuzz targets replayed as tests) and the libraries of
# screens, records and services are built so; the libraries every test runs through keep -O1:
# the platform's (layout, drawing, networking, media, the main queue) and foundation's (pictures
# encoded and scaled, settings, the database). -DSYW_OPTIMISE_ALL_LIBRARIES=ON optimises every
# library, to compare.
option(SYW_OPTIMISE_ALL_LIBRARIES "Sanitizer build: every library at -O1, not only the platform's"
       OFF)
function(syw_unoptimised_in_sanitize_build target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Sanitize>:-O0>)
endfunction()

# syw_library(<name> [DEPS <targets>...]): every .cpp of the calling folder.
function(syw_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY SYW_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  syw_unity_batches(${name} ${SYW_LIBRARY_UNITY_BATCH})
  syw_include_check(${name} ${name})
  if(NOT name MATCHES "^(platform_.*|foundation)$" AND NOT SYW_OPTIMISE_ALL_LIBRARIES)
    syw_unoptimised_in_sanitize_build(${name})
  endif()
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
  syw_unoptimised_in_sanitize_build(${name})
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
