# Helpers shared by every subsystem's CMakeLists.txt.
#
#   companions_core(name SOURCES...)      portable core library (both trees)
#   companions_native_test(name SOURCES... LIBS...)   native GoogleTest executable
#   companions_wine_test(name SOURCES... LIBS...)     Windows GoogleTest executable run under Wine
#   companions_fuzzer(name SOURCE file LIBS... CORPUS dirs...)
#                                          libFuzzer target with clang; with gcc a replay
#                                          executable that ctest runs over the corpus dirs
#   companions_benchmark(name SOURCES... LIBS...)     Google Benchmark executable (native)
#   companions_static_windows(target)     link the C and C++ runtimes statically

include_guard(GLOBAL)

set(COMPANIONS_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(COMPANIONS_ROOT ${COMPANIONS_ROOT} ABSOLUTE)
# Real files written by others; tests read them in place.
get_filename_component(COMPANIONS_CORPUS ${COMPANIONS_ROOT}/../shared/corpus ABSOLUTE)

function(companions_core name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${COMPANIONS_ROOT})
  target_compile_features(${name} PUBLIC cxx_std_20)
endfunction()

function(companions_static_windows target)
  if(WIN32)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

function(_companions_test_common name)
  target_include_directories(${name} PRIVATE ${COMPANIONS_ROOT})
  target_compile_definitions(${name} PRIVATE COMPANIONS_CORPUS="${COMPANIONS_CORPUS}"
    COMPANIONS_SOURCE_ROOT="${COMPANIONS_ROOT}")
endfunction()

function(companions_native_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  # The fuzzing tree builds fuzz targets only.
  if(WIN32 OR COMPANIONS_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  _companions_test_common(${name})
  add_test(NAME ${name} COMMAND ${name})
endfunction()

function(companions_wine_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  _companions_test_common(${name})
  # Test executables find the deliverables in the dist folder of the build tree.
  target_compile_definitions(${name} PRIVATE COMPANIONS_DIST="${COMPANIONS_DIST_DIR}"
    COMPANIONS_FAULT_INJECTION="${CMAKE_BINARY_DIR}/fault-injection")
  companions_static_windows(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 600)
endfunction()

function(companions_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE" "LIBS;CORPUS" ${ARGN})
  if(WIN32)
    return()
  endif()
  if(COMPANIONS_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCE} ${COMPANIONS_ROOT}/support/testing/fuzz_replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    foreach(dir ${F_CORPUS})
      get_filename_component(leaf ${dir} NAME)
      add_test(NAME ${name}_replay_${leaf} COMMAND ${name} ${dir})
    endforeach()
  endif()
  target_include_directories(${name} PRIVATE ${COMPANIONS_ROOT})
endfunction()

function(companions_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(WIN32 OR NOT COMPANIONS_BENCH)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  _companions_test_common(${name})
endfunction()

# A shipped binary: built into the dist folder, runtimes linked in.
function(companions_deliverable target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${COMPANIONS_DIST_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${COMPANIONS_DIST_DIR}
    PREFIX "")
  companions_static_windows(${target})
endfunction()

# Test builds only: a copy of a deliverable (a DLL or a program) built from the
# same sources with support/testing/allocation_faults.cpp linked in, into the
# tree's "fault-injection" folder under the same file name. Allocation-failure
# sweeps load or start the copy; the shipped binary carries no hook.
function(companions_fault_injecting_copy target)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(absolute_sources)
  foreach(source ${sources})
    if(IS_ABSOLUTE ${source})
      list(APPEND absolute_sources ${source})
    else()
      list(APPEND absolute_sources ${source_dir}/${source})
    endif()
  endforeach()
  set(copy ${target}_fault_injecting)
  if(type STREQUAL "SHARED_LIBRARY")
    add_library(${copy} SHARED ${absolute_sources} ${COMPANIONS_ROOT}/support/testing/allocation_faults.cpp)
  else()
    add_executable(${copy} ${absolute_sources} ${COMPANIONS_ROOT}/support/testing/allocation_faults.cpp)
  endif()
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES LINK_LIBRARIES
                   LINK_OPTIONS WIN32_EXECUTABLE SUFFIX)
    get_target_property(value ${target} ${property})
    if(value)
      set_target_properties(${copy} PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set_target_properties(${copy} PROPERTIES OUTPUT_NAME ${name} PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fault-injection
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fault-injection
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fault-injection)
  target_include_directories(${copy} PRIVATE ${COMPANIONS_ROOT})
endfunction()
