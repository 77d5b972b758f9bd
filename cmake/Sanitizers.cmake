# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer.
if(BRASMOOR_SANITIZE)
  set(_brasmoor_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_brasmoor_san})
  add_link_options(${_brasmoor_san})
endif()
