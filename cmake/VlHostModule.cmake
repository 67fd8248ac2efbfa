# Plug-in modules for the host (hostapi/): shared libraries that the host loads with RTLD_LOCAL only to call their
# entry. A module exports its entry and nothing else: its own code is compiled with hidden visibility, and a
# version script makes every other symbol local, including those of the static libraries it links (which are
# compiled with default visibility for the programs). Two modules loaded at once, or a module and the host, then
# never bind to each other's copies of a library; the host refuses a module that exports more.

# vl_add_host_module(<target> OUTPUT_NAME <file name> ENTRY <entry symbol> [OUTPUT_DIRECTORY <folder>]
#                    SOURCES ... [DEPS ...])
# The file lands in OUTPUT_DIRECTORY, by default build/modules/, the folder to give `vl-host --plugins`. Define the
# module's resources (hostapi/module_resources.h) in one of its SOURCES.
function(vl_add_host_module target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;ENTRY;OUTPUT_DIRECTORY" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_OUTPUT_NAME OR NOT ARG_ENTRY)
    message(FATAL_ERROR "vl_add_host_module(${target}): OUTPUT_NAME and ENTRY are required")
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/modules)
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${ARG_OUTPUT_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/plugins/filter/pluginbase)
  target_link_libraries(${target} PRIVATE vl_hostapi ${ARG_DEPS} Threads::Threads)
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${exports} CONTENT "{\n  global: ${ARG_ENTRY};\n  local: *;\n};\n")
  # A copy of a template's static member or of an inline function's static variable is a unique symbol, which
  # the dynamic loader would share between modules even when hidden by the version script alone.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${exports}" "-Wl,--exclude-libs,ALL")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports})
  vl_target_warnings(${target})
endfunction()
