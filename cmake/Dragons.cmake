# Shared build helpers: every source folder is one static library, every test
# folder one GoogleTest executable registered with ctest (test by test, and once
# whole and shuffled).

set(DRAGONS_ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets)
set(DRAGONS_BUILD_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

function(dragons_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# dragons_library(NAME SOURCES ... DEPS ...)
function(dragons_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  dragons_warnings(${name})
  dragons_layer_default(${name})
endfunction()

# dragons_test(NAME SOURCES ... DEPS ... [ONCE]); ONCE: no shuffled run (one long test).
function(dragons_test name)
  cmake_parse_arguments(ARG "ONCE" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock dragons_test_main)
  target_compile_definitions(${name} PRIVATE
    DRAGONS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DRAGONS_ASSETS_DIR="${DRAGONS_ASSETS_DIR}"
    DRAGONS_BUILD_ASSETS_DIR="${DRAGONS_BUILD_ASSETS_DIR}"
    DRAGONS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  dragons_warnings(${name})
  include(GoogleTest)
  # Each test on its own (clear failure lines), and the whole executable once more in
  # one process in random order, so no test leans on state another left behind. The
  # shuffled run prints its seed; rerun with --gtest_random_seed=SEED to reproduce.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  if(NOT ARG_ONCE)
    add_test(NAME ${name}.shuffled COMMAND ${name} --gtest_shuffle --gtest_brief=1)
    set_tests_properties(${name}.shuffled PROPERTIES TIMEOUT 300)
  endif()
endfunction()
