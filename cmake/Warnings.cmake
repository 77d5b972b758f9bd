# Warnings used by every target of the project.
add_library(brasmoor_warnings INTERFACE)
target_compile_options(brasmoor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  -Wno-unused-parameter)

# Exported functions may be called directly and inlined inside the library that defines them:
# nothing in the project replaces a library's own functions from outside.
add_compile_options(-fno-semantic-interposition)
