# Helpers that keep every module's CMakeLists.txt short.

# brasmoor_module(<name> SOURCES ... [DEPS ...] [PUBLIC_INCLUDE <dir>])
# A module is one static, position-independent library. Its include root is the
# project root, so headers are included as "Common/CommonCore/ccString.h".
function(brasmoor_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE brasmoor_warnings)
  if(ARG_DEFINES)
    target_compile_definitions(${name} PUBLIC ${ARG_DEFINES})
  endif()
endfunction()

# brasmoor_module_tests(<name> SOURCES ... DEPS ... [SHARDS <n>])
# One GoogleTest program per module. CTest runs the program as a whole (split into <n> shards
# that run side by side, default 1), so a sanitizer's start-up is paid once per shard rather
# than once per case; GoogleTest names every failing case in the output. "ctest -R <name>"
# runs one program.
# Under ThreadSanitizer only the programs that hold threaded tests (a test whose name has
# "Thread" or "Concurrent") are registered and built (target "tsan_tests"), and only those
# tests run.
# Test programs are compiled as unity sources, a few test files to a unit: most of a test
# file's cost is the GoogleTest headers, paid once per unit. Each test file keeps its
# file-local names in a namespace named after the file, so that they never clash.
option(BRASMOOR_UNITY_TESTS "Build the test programs as unity sources" ON)
set(BRASMOOR_UNITY_BATCH 8 CACHE STRING "Test files per unity source")
function(brasmoor_module_tests name)
  if(NOT BRASMOOR_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock brasmoor_warnings)
  if(BRASMOOR_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BRASMOOR_UNITY_BATCH})
    # A test class derived from a fixture of the file's anonymous namespace is only seen by its
    # own unit; gcc warns about it when the file is included by a unity source.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()

  if(BRASMOOR_TSAN)
    set(threaded FALSE)
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      file(STRINGS "${path}" hits
           REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|INSTANTIATE_TEST_SUITE_P)[ \t]*\\(.*(Thread|Concurrent)")
      if(hits)
        set(threaded TRUE)
      endif()
    endforeach()
    if(NOT threaded)
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      return()
    endif()
    if(NOT TARGET tsan_tests)
      add_custom_target(tsan_tests)
    endif()
    add_dependencies(tsan_tests ${name})
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=*Thread*:*Concurrent*)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    return()
  endif()

  if(ARG_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.${shard} COMMAND ${name})
      set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT 600
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  endif()
endfunction()
