# libFuzzer targets: one per reader of outside input, built with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer in a configuration of their own (preset "fuzz"). Each target
# is listed with its seed corpus in <build>/fuzz_targets.txt, which scripts/fuzz.sh runs.
option(BRASMOOR_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

# Shared libraries are linked with every symbol resolved, except under clang's sanitizers,
# whose run-time lives in the program and is found only when it loads the library.
set(BRASMOOR_NO_UNDEFINED -Wl,--no-undefined)
if(BRASMOOR_FUZZ)
  set(BRASMOOR_NO_UNDEFINED "")
endif()

if(BRASMOOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BRASMOOR_FUZZ needs clang (use the preset \"fuzz\")")
  endif()
  # Coverage for every object of the build; the fuzzer's own main is linked into targets only.
  # The ignore list leaves out rapidjson's headers: their stacks add an offset to a null pointer on the
  # first push, which clang reports and gcc does not; the library is used as Debian ships it.
  add_compile_options(-O1 -g -fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer
                      -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitizer-ignorelist.txt)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzz_targets)
  set_property(GLOBAL PROPERTY BRASMOOR_FUZZ_MANIFEST "")
endif()

# brasmoor_fuzz_target(<name> SOURCES ... DEPS ... CORPUS <dir relative to this CMakeLists>)
# The target defines LLVMFuzzerTestOneInput. Nothing is built unless BRASMOOR_FUZZ is on.
function(brasmoor_fuzz_target name)
  if(NOT BRASMOOR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "fuzz target ${name} needs a CORPUS folder")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} brasmoor_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets ${name})
  get_filename_component(corpus "${ARG_CORPUS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY BRASMOOR_FUZZ_MANIFEST "${name} $<TARGET_FILE:${name}> ${corpus}")
endfunction()

# Called once at the end of the top-level CMakeLists: writes the list of targets.
function(brasmoor_write_fuzz_manifest)
  if(NOT BRASMOOR_FUZZ)
    return()
  endif()
  get_property(entries GLOBAL PROPERTY BRASMOOR_FUZZ_MANIFEST)
  list(JOIN entries "\n" text)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzz_targets.txt" CONTENT "${text}\n")
endfunction()
