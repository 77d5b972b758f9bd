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

# brasmoor_module_tests(<name> SOURCES ... DEPS ...)
# One GoogleTest program per module, registered with CTest.
function(brasmoor_module_tests name)
  if(NOT BRASMOOR_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock brasmoor_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
