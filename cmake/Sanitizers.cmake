# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer.
if(BRASMOOR_SANITIZE)
  set(_brasmoor_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_brasmoor_san})
  add_link_options(${_brasmoor_san})
endif()

# Tests that touch threads also run under ThreadSanitizer, in a build of their own.
option(BRASMOOR_TSAN "Build with ThreadSanitizer" OFF)
if(BRASMOOR_TSAN)
  set(_brasmoor_tsan -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_brasmoor_tsan})
  add_link_options(${_brasmoor_tsan})
endif()
