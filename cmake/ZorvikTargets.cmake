# Helpers that give every target of ours the same language level, warnings and sanitizers.

# lld links the test programs several times faster than GNU ld (each carries the whole app and its
# debug information); a toolchain without it keeps its own linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZORVIK_HAS_LLD)
if(ZORVIK_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# -Wnull-dereference is left out: GCC 12 reports false positives inside libstdc++, GoogleTest and
# CLI11 headers. -Wdouble-promotion is left out too: clang reports every float handed to a double
# parameter (each Cairo call), a widening that is always exact.
function(zorvik_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                            -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                            -Wformat=2 -Werror)
  # Threads everywhere, so that one precompiled header fits every target (a header compiled
  # without them does not load into a file compiled with them).
  target_compile_options(${target} PRIVATE -pthread)
  if(ZORVIK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Headers nearly every file of ours parses (the field codecs bring nlohmann/json into most of
# them), compiled once instead of once per file: the builds of CI are mostly parsing.
set(ZORVIK_COMMON_HEADERS <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
    <optional> <string> <string_view> <unordered_map> <vector> <nlohmann/json.hpp>)
set(ZORVIK_TEST_HEADERS ${ZORVIK_COMMON_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# zorvik_shared_pch(<target> <kind> <headers>...): the first target of a kind compiles the
# precompiled header and the others of that kind (libraries and programs, or tests) use it. All
# targets of a kind share the language level, warnings and sanitizers, and their own -D
# definitions do not reach these headers, so one parse serves them all (one per target cost CI
# minutes).
function(zorvik_shared_pch target kind)
  get_property(owner GLOBAL PROPERTY ZORVIK_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY ZORVIK_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

# What every executable of ours carries (leak-checker suppressions for process-wide caches), and a
# dynamic symbol table so that crash reports name the functions of their backtraces.
function(zorvik_program_support target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/support/LeakSuppressions.cpp")
endfunction()

# zorvik_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A static library whose headers are included as "engine/<module>/X.h" or "app/<sub>/X.h".
function(zorvik_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zorvik_shared_pch(${name} library ${ZORVIK_COMMON_HEADERS})
  zorvik_defaults(${name})
endfunction()

# zorvik_test(<name> SOURCES ... DEPS ...): one GoogleTest program, its cases registered with CTest.
function(zorvik_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zorvik_program_support(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  zorvik_shared_pch(${name} test ${ZORVIK_TEST_HEADERS})
  zorvik_defaults(${name})
  target_compile_definitions(${name} PRIVATE ZORVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             ZORVIK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
