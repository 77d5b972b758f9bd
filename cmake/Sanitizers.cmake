# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer.
if(BRASMOOR_SANITIZE)
  set(_brasmoor_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_brasmoor_san})
  add_link_options(${_brasmoor_san})
endif()

# A pooled allocator hides overflows from AddressSanitizer: in the sanitizer build the scene
# core's allocator and string heap serve every block from the system allocator (same header,
# alignment and fill), so an overflow of any engine buffer is caught. Tests still build their
# own size-class allocators and paged string heaps.
if(BRASMOOR_SANITIZE)
  set(_brasmoor_system_heap_default ON)
else()
  set(_brasmoor_system_heap_default OFF)
endif()
option(BRASMOOR_SYSTEM_HEAP_BLOCKS "Serve PMalloc and string-heap blocks from the system allocator"
       ${_brasmoor_system_heap_default})
if(BRASMOOR_SYSTEM_HEAP_BLOCKS)
  add_compile_definitions(BRASMOOR_SYSTEM_HEAP_BLOCKS=1)
endif()

# Tests that touch threads also run under ThreadSanitizer, in a build of their own.
option(BRASMOOR_TSAN "Build with ThreadSanitizer" OFF)
if(BRASMOOR_TSAN)
  set(_brasmoor_tsan -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_brasmoor_tsan})
  add_link_options(${_brasmoor_tsan})
endif()
