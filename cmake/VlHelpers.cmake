# Build helpers shared by every directory: one static library per subsystem, one test binary beside it.

function(vl_configure_flags)
  # Results are specified down to float vs double and rounding: contraction into FMA would change them.
  add_compile_options(-ffp-contract=off -fno-fast-math)
  # Line tables and function names are what backtraces and perf need; full debug information (locals, types) nearly
  # doubles compile times, so the everyday build carries only these. A Debug build keeps everything.
  if(VL_LINE_TABLES)
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
  else()
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g0>)
  endif()
  # GNU gold links a test binary about three times as fast as the default BFD linker, and comes with it. Clang's
  # sanitizer runtimes ask gold for exports it cannot make (a warning per symbol), so those builds keep BFD.
  # VL_LINKER names another (mold links a sanitized test binary in half gold's time, and clang's sanitized ones too).
  if(VL_LINKER)
    add_link_options(-fuse-ld=${VL_LINKER})
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR
         (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT VL_FUZZ AND NOT VL_SANITIZE))
    add_link_options(-fuse-ld=gold)
  endif()
  set(sanitize "${VL_SANITIZE}")
  if(sanitize STREQUAL "ON")
    set(sanitize "address,undefined")
  endif()
  if(sanitize AND NOT sanitize STREQUAL "OFF")
    add_compile_options(-fsanitize=${sanitize} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:${VL_SANITIZE_OPTIMIZATION}>)
    add_link_options(-fsanitize=${sanitize})
    # Every target made after this links the suppressions; programs take its object directly. A host module does
    # not: the sanitizers read them from the program as it starts, before any module is loaded, and a module built
    # without the export rule would export them.
    add_library(vl_sanitizer_suppressions OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_suppressions.cpp)
    link_libraries($<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>>:vl_sanitizer_suppressions>)
  endif()
  if(VL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "VL_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage for the fuzzer in every library; the engine's main is linked into the fuzz targets alone.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
endfunction()

function(vl_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vl_library(<name> SOURCES ... [DEPS ...])
function(vl_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Sources of a library share most of their headers: compiled VL_UNITY_BATCH_SIZE to a unit, they are parsed once
  # per batch.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VL_UNITY_BATCH_SIZE})
  target_include_directories(${name} PUBLIC
    ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/plugins/filter/pluginbase)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  vl_target_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY VL_LIBRARIES ${name})
endfunction()

# GoogleTest's header is about four fifths of what a test file compiles, so every test binary takes it from one
# precompiled copy. GCC uses the copy only when the code model (-fPIE, hence a program of its own) and the macros
# defined on the command line are those it was made with: -pthread is given to every test binary because the
# pkg-config flags of SDL and glib bring it (and _REENTRANT) to some of them and not to others.
function(vl_test_compile_flags target)
  target_compile_options(${target} PRIVATE -pthread)
  # Test sources drive kernels compiled with the libraries' optimisation; their own code (fixtures, expectations)
  # gains nothing from -O2 but costs a third more compile time (VL_TEST_OPTIMIZATION).
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:${VL_TEST_OPTIMIZATION}>)
  # A test binary whose flags still differ compiles the header itself: slower, and said by a warning, not a failure.
  target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
endfunction()

function(vl_test_precompiled_header)
  if(TARGET vl_test_pch)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/vl_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(vl_test_pch EXCLUDE_FROM_ALL ${source})
  target_link_libraries(vl_test_pch PRIVATE GTest::gtest Threads::Threads)
  vl_target_warnings(vl_test_pch)
  vl_test_compile_flags(vl_test_pch)
  target_precompile_headers(vl_test_pch PRIVATE <gtest/gtest.h>)
endfunction()

# vl_test_flags(<target>): a test binary's compile flags and the shared precompiled GoogleTest header; vl_tests gives
# them to its binaries, a test program made with add_executable (one run by a script) takes them from here.
function(vl_test_flags target)
  vl_test_compile_flags(${target})
  vl_test_precompiled_header()
  target_precompile_headers(${target} REUSE_FROM vl_test_pch)
endfunction()

# vl_test_runs(<test binary> <program or module>...): the programs and modules a test binary starts are built with
# it, before it is linked. Only its link waits for them: add_dependencies would hold back the compile of its sources
# too, and in a build from scratch the tests of the host, the filter module and the console compiled only after the
# programs were linked, at the build's end, on fewer sources than cores.
function(vl_test_runs test)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${test} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${target}>)
  endforeach()
endfunction()

# The longest tests and their run times, longest first: ctest starts tests of a higher COST first. Without it (a
# fresh build has no times of an earlier run) it starts them in the order they were added, and the longest, added
# last, ran alone at the end of CI's test runs; a test left out of the list starts after all those in it. Seconds in
# CI's sanitizer build on two cores of a machine busy with other builds; the windows' tests, not run there, at four
# times their time in the plain build of the same run. Only their order counts.
set(VL_TEST_COSTS
  vl_filterplugin_tests 173 vl_filterui_window_tests 135 vl_retouch_engine_tests 130 vl_enhance_tests 99
  vl_filterui_view_tests 86 vl_standalone_program_tests 86 vl_smoothing_tests 72 vl_engine_portrait_tests 61
  vl_filterui_viewer_tests 60 vl_console_tests 54 SdlMenuUnderXvfb 45 vl_processing_tests 41
  StandaloneWindowSdlUnderXvfb 40 vl_standalone_files_tests 32 vl_host_tests 26 vl_controls_tests 24
  PreviewPaneSdlUnderXvfb 22 SdlDialogUnderXvfb 19 vl_filterui_presets_tests 14 vl_usage_tests 13
  vl_retouch_face_tests 10)

# vl_test_cost(<test>): the test's COST from VL_TEST_COSTS, where it is listed.
function(vl_test_cost test)
  list(FIND VL_TEST_COSTS ${test} index)
  if(index GREATER_EQUAL 0)
    math(EXPR index "${index} + 1")
    list(GET VL_TEST_COSTS ${index} cost)
    set_tests_properties(${test} PROPERTIES COST ${cost})
  endif()
endfunction()

# vl_tests(<name> SOURCES ... [DEPS ...]): a GoogleTest binary that ctest runs whole, as one test.
# Starting a test process costs a tenth of a second or more (the dynamic loader maps and relocates up to 140 shared
# libraries), far more than most cases take: run one by one, CI spent most of its test time starting processes.
# VL_TEST_EACH_CASE makes each case a ctest test of its own process, for picking single cases with ctest -R.
function(vl_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE
    ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/plugins/filter/pluginbase)
  vl_target_warnings(${name})
  vl_test_flags(${name})
  # Test sources share most of their headers: compiled a few at a time as one unit, CI parses them once per batch.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VL_UNITY_BATCH_SIZE})
  set(environment "VL_TESTDATA=${PROJECT_SOURCE_DIR}/testdata" "VL_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
  if(VL_TEST_EACH_CASE)
    # The discovered tests get their environment through `env` as the test launcher: a list given to
    # gtest_discover_tests' ENVIRONMENT property is split into separate properties, so only its first variable
    # would arrive.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${environment}")
    gtest_discover_tests(${name}
      DISCOVERY_TIMEOUT 120)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    vl_test_cost(${name})
  endif()
endfunction()
