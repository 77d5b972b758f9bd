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
# file-local names in a namespace named after the file, so that they never clash. The units
# are written here, including each test file by its path from the project root, so that a
# clone in another folder produces the same units and hits the compiler cache. Sources named
# under ALONE are compiled on their own.
option(BRASMOOR_UNITY_TESTS "Build the test programs as unity sources" ON)
set(BRASMOOR_UNITY_BATCH 8 CACHE STRING "Test files per unity source")

function(_brasmoor_unity_sources name out)
  set(units "")
  set(text "")
  set(count 0)
  set(index 0)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL BRASMOOR_UNITY_BATCH)
      set(unit "${CMAKE_CURRENT_BINARY_DIR}/${name}_unity_${index}.cpp")
      file(CONFIGURE OUTPUT "${unit}" CONTENT "${text}" @ONLY)
      list(APPEND units "${unit}")
      set(text "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/${name}_unity_${index}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "${text}" @ONLY)
    list(APPEND units "${unit}")
  endif()
  set(${out} "${units}" PARENT_SCOPE)
endfunction()

function(brasmoor_module_tests name)
  if(NOT BRASMOOR_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPS;ALONE" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(alone "")
  foreach(source IN LISTS ARG_ALONE)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND alone "${path}")
  endforeach()
  set(grouped "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT path IN_LIST alone)
      list(APPEND grouped "${path}")
    endif()
  endforeach()
  if(BRASMOOR_UNITY_TESTS)
    _brasmoor_unity_sources(${name} units ${grouped})
    add_executable(${name} ${units} ${alone})
    # A test class derived from a fixture of the file's anonymous namespace is only seen by its
    # own unit; gcc warns about it when the file is included by a unity source.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  else()
    add_executable(${name} ${grouped} ${alone})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock brasmoor_warnings)
  set(ARG_SOURCES ${grouped} ${alone})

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
