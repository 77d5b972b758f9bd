# Compiler cache: the base directory is the source tree so that a fresh clone in
# another folder hits the same cache entries.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_brasmoor_launcher
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_brasmoor_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_brasmoor_launcher})
endif()
