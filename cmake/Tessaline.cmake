# Helpers shared by every folder's CMakeLists.txt.
include(GoogleTest)

# Sanitizer builds (scripts/test.sh --sanitize, scripts/fuzz.sh) instrument each target through
# tsln_warnings, which every target calls; the plain build is untouched.
option(TSLN_SANITIZE "Build every target with the address and undefined-behaviour sanitizers" OFF)
option(TSLN_FUZZ "Also build the libFuzzer targets of tests/fuzz (clang only)" OFF)

function(tsln_sanitizers target)
  if(NOT TSLN_SANITIZE AND NOT TSLN_FUZZ)
    return()
  endif()
  # Any undefined behaviour fails the test or the fuzz run instead of scrolling past.
  set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(TSLN_FUZZ)
    list(APPEND flags -fsanitize=fuzzer-no-link)
  endif()
  # Faults inside Qt's own headers are not ours to mend; the list names them narrowly.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND flags -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitize/ignorelist.txt)
  endif()
  target_compile_options(${target} PRIVATE ${flags})
  target_link_options(${target} PRIVATE -fsanitize=address,undefined)
endfunction()

# Warnings per target, never as global flags.
function(tsln_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  tsln_sanitizers(${target})
endfunction()

# A library of one folder; includes are root-relative ("platform/db/Query.h").
function(tsln_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  tsln_warnings(${name})
endfunction()

# A folder of the application core: its sources, globbed (several people work on separate units at
# once), and the folders below it in LIBS. A program that links the whole library and nothing else
# checks the arrows: a unit that calls into a folder above its own leaves a symbol undefined, and
# the build fails.
function(tsln_core_layer name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  tsln_library(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
  add_executable(${name}_arrows ${PROJECT_SOURCE_DIR}/cmake/LayerLinkCheck.cpp)
  target_link_libraries(${name}_arrows PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  set_target_properties(${name}_arrows PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/arrows)
  tsln_warnings(${name}_arrows)
endfunction()

# A GoogleTest program. Its main (tests/support) creates the QApplication on the offscreen
# platform; each test case runs as its own ctest entry, so one failure hides nothing.
# LEAK_CHECK: in a sanitizer build, leaks fail its tests too. LABEL: a ctest label for its cases
# (ctest -L/-LE picks or leaves them).
function(tsln_test name)
  cmake_parse_arguments(ARG "NO_QT_MAIN;LEAK_CHECK" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if((TSLN_SANITIZE OR TSLN_FUZZ) AND NOT ARG_LEAK_CHECK)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitize/NoLeakCheck.cpp)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_NO_QT_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE tsln_test_support ${ARG_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE
    TSLN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TSLN_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TSLN_PROGRAM_DIR="${TSLN_PROGRAM_DIR}")
  tsln_warnings(${name})
  set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  if(ARG_LABEL)
    list(APPEND properties LABELS ${ARG_LABEL})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
